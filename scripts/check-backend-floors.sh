#!/usr/bin/env bash
# Keeps the backend's floors: a file may include headers of its own folder and of the floors
# below it, never of a floor above; a domain may use another domain's services but never its
# routes; core/ knows no domain. Floors, lowest first:
#   core/ → settings/ → ai/ (provider layer) → domains (every other folder) → app/ → main.cpp
# Tests (backend/tests/) may include anything. A domain never joins a name onto a path itself:
# places in a project come from core/paths.hpp, which knows the project's layout (the app's own
# folders, core::config_dir() and core::data_dir(), are not a project's). Exits 1 and lists every
# line that breaks a rule.
set -euo pipefail
cd "$(dirname "$0")/../backend"

floor_of() {  # floor_of FOLDER: the floor number of a top-level backend folder
  case "$1" in
    core) echo 0 ;;
    settings) echo 1 ;;
    ai) echo 2 ;;
    app) echo 4 ;;
    main.cpp) echo 5 ;;
    *) echo 3 ;;  # a domain
  esac
}

folders=" $(find . -mindepth 1 -maxdepth 1 -type d ! -name tests -printf '%f ') "
problems=0
while IFS= read -r file; do
  file=${file#./}
  own=${file%%/*}
  own_floor=$(floor_of "$own")
  while IFS=: read -r line header; do
    target=${header%%/*}
    [[ "$folders" == *" $target "* ]] || continue  # a system or library header
    [[ "$target" == "$own" ]] && continue
    target_floor=$(floor_of "$target")
    if ((target_floor > own_floor)); then
      echo "$file:$line: includes $header from a higher floor ($target/ is above $own/)"
      problems=$((problems + 1))
    elif ((target_floor == 3 && own_floor == 3)) && [[ "$header" == */routes.hpp ]]; then
      echo "$file:$line: includes $header: a domain never uses another domain's routes"
      problems=$((problems + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed -E 's/^([0-9]+):.*"([^"]+)".*/\1:\2/')
done < <(find . \( -path ./tests -prune \) -o -type f \( -name '*.cpp' -o -name '*.hpp' \) -print | sort)

while IFS= read -r hit; do
  echo "${hit#./}: joins a name onto a path; ask core/paths.hpp for places in a project"
  problems=$((problems + 1))
done < <(grep -rnE '[])A-Za-z0-9_] /=? (std::string\(|fs::path\()?"' --include='*.cpp' --include='*.hpp' . |
  grep -vE '^\./(core|settings|ai|app|tests)/|^\./main\.cpp:' |
  grep -vE 'core::(project_folder|confine_in|confine_relative|config_dir|data_dir)\(' || true)

if ((problems > 0)); then
  echo "backend floors: $problems line(s) break the floors (see CONTRIBUTING.md)" >&2
  exit 1
fi
echo "backend floors: every include goes down a floor or stays in its folder; domains make no project paths of their own"
