/** Which pipeline model each phase uses: Default, Primary (writer model) or Critic. */
import { useEffect, useRef, useState } from 'react';
import { readModelRouting, writeModelRouting } from './pipelineApi';
import { ROUTABLE_PHASES, ROUTING_OPTIONS, routingChoice, type RoutingChoice } from './pipelineModel';

function stringEntries(value: unknown): Record<string, string> {
  const out: Record<string, string> = {};
  if (value && typeof value === 'object' && !Array.isArray(value))
    for (const [key, entry] of Object.entries(value)) if (typeof entry === 'string') out[key] = entry;
  return out;
}

export function ModelRoutingPanel() {
  const [open, setOpen] = useState(false);
  const [routing, setRouting] = useState<Record<string, string>>({});
  const [writing, setWriting] = useState(false);
  // The choices made while the panel is shown: a late read must not undo them, and a write made
  // before the read returns must not drop the stored entries of other phases.
  const chosen = useRef<Record<string, string>>({});
  const stored = useRef<Promise<Record<string, string> | null>>(Promise.resolve(null));

  useEffect(() => {
    let live = true;
    const read = readModelRouting()
      .then((settings) => stringEntries(settings?.model_routing))
      .catch(() => null);
    stored.current = read;
    void read.then((values) => live && values && setRouting({ ...values, ...chosen.current }));
    return () => {
      live = false;
    };
  }, []);

  const choose = async (phase: string, choice: RoutingChoice) => {
    chosen.current = { ...chosen.current, [phase]: choice };
    setRouting((current) => ({ ...current, [phase]: choice }));
    setWriting(true);
    try {
      const base = (await stored.current) ?? routing;
      await writeModelRouting({ ...base, ...chosen.current });
    } catch {
      // The choice stays on screen; a failed write is not shown.
    } finally {
      setWriting(false);
    }
  };

  return (
    <div className="rounded border border-line">
      <button type="button" className="flex w-full items-center justify-between px-3 py-2 text-sm font-medium" aria-expanded={open} onClick={() => setOpen(!open)}>
        Model Routing <span aria-hidden>{open ? '▲' : '▼'}</span>
      </button>
      {open && (
        <div className="space-y-2 border-t border-line px-3 py-2">
          <p className="text-xs text-muted">Assign each phase to the Primary or Critic model. Default: critics/editorial use the Critic model.</p>
          {ROUTABLE_PHASES.map((phase) => (
            <label key={phase.key} className="flex items-center justify-between gap-2 text-sm">
              <span>{phase.label}</span>
              <select
                className="field py-1 text-sm"
                aria-label={phase.label}
                disabled={writing}
                value={routingChoice(routing, phase.key)}
                onChange={(event) => void choose(phase.key, event.target.value as RoutingChoice)}
              >
                {ROUTING_OPTIONS.map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </select>
            </label>
          ))}
        </div>
      )}
    </div>
  );
}
