/** What the last advance brought back: the gate's verdict and the phase's output. */
import { AlertTriangle, CheckCircle2, XCircle } from 'lucide-react';
import { artifactPaths, criticLine, gateFailureLines, manifestLine, verdictClass, type GateRecord } from './pipelineModel';

const GATE_STYLES = {
  success: { box: 'border-emerald-500/40 bg-emerald-500/10 text-ok', Icon: CheckCircle2 },
  failure: { box: 'border-rose-500/40 bg-rose-500/10 text-danger', Icon: XCircle },
  warning: { box: 'border-amber-500/40 bg-amber-500/10 text-warn', Icon: AlertTriangle },
} as const;

export function GatePanel({ gate }: { gate: GateRecord }) {
  const verdictType = verdictClass(gate.verdict);
  const { box, Icon } = GATE_STYLES[verdictType];
  const lines = gateFailureLines(gate);
  return (
    <div data-testid="gate-panel" data-verdict-class={verdictType} className={`rounded-lg border px-3 py-2 text-sm ${box}`}>
      <p className="flex items-center gap-2 font-semibold">
        <Icon size={16} aria-hidden />
        Gate: {String(gate.verdict)}
      </p>
      {lines.length > 0 && (
        <ul className="mt-1 list-disc space-y-0.5 pl-6">
          {lines.map((line, i) => (
            <li key={i} className="break-words">
              {line}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function PhaseOutputPanel({ phase, result }: { phase: string | undefined; result: Record<string, unknown> }) {
  const paths = artifactPaths(result);
  const manifest = manifestLine(result);
  const critics = Array.isArray(result.critics) ? result.critics : [];
  return (
    <div data-testid="phase-output" className="space-y-1 rounded-lg border border-line bg-surface px-3 py-2 text-sm">
      <p className="font-semibold">Phase output — {phase ?? ''}</p>
      {typeof result.word_count === 'number' && <p>Word count: {result.word_count}</p>}
      {manifest && <p>{manifest}</p>}
      {paths.length > 0 && (
        <div>
          <p>Artifacts written:</p>
          <ul className="list-disc pl-6 font-mono text-xs">
            {paths.map((path, i) => (
              <li key={i} className="break-all">
                {path}
              </li>
            ))}
          </ul>
        </div>
      )}
      {critics.length > 0 && (
        <div>
          <p>Critics ({critics.length}):</p>
          <ul className="pl-2 font-mono text-xs">
            {critics.map((critic, i) => (
              <li key={i}>{criticLine(critic)}</li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
