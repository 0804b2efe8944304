# Tessaly: `make run` launches the app, `make test` runs everything. Logic lives in scripts/.
BUILD ?= build

.PHONY: deps build run serve test soak bench install clean

deps:
	@scripts/install-deps.sh

build: deps
	@scripts/build.sh $(BUILD)

run: build
	@scripts/run.sh $(BUILD)

serve: build
	@scripts/serve.sh $(BUILD)

test: deps
	@FORCE=$(FORCE) scripts/test.sh $(BUILD)  # builds first, as its first timed stage; FORCE=1 repeats unchanged interface tests

soak: build
	@scripts/soak.sh $(BUILD)

bench: build
	@scripts/bench.sh $(BUILD)

install: build
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) build-asan dist
