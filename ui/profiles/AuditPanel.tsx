/** The "Audit Importance Levels" button and the results it shows between the identity block and the sections. */
import type { AuditState } from './profileEditorState';

interface AuditPanelProps {
  audit: AuditState;
  onAudit(): void;
  onClose(): void;
}

export function AuditPanel({ audit, onAudit, onClose }: AuditPanelProps) {
  return (
    <div className="space-y-2">
      <button type="button" className="btn" title="AI reviews all traits and flags importance level mismatches" disabled={audit.running} onClick={onAudit}>
        {audit.running ? 'Auditing...' : 'Audit Importance Levels'}
      </button>
      {audit.shown && (
        <section aria-label="Importance Audit Results" className="card p-3 text-sm">
          <div className="mb-2 flex items-center justify-between">
            <h2 className="font-semibold text-ink">Importance Audit Results</h2>
            <button type="button" className="btn btn-ghost px-2 py-0.5 text-xs" onClick={onClose}>
              Close
            </button>
          </div>
          {audit.running ? (
            <p className="text-muted">Analyzing trait blocks...</p>
          ) : audit.flags.length === 0 ? (
            <p className="text-muted">All importance levels look reasonable. No mismatches found.</p>
          ) : (
            <ul className="space-y-2">
              {audit.flags.map((flag, index) => (
                <li key={index} className="rounded-md border border-amber-500/30 bg-amber-500/5 px-2.5 py-1.5">
                  <p className="text-ink">
                    <span className="font-medium">{flag.trait}</span>
                    {flag.current_importance && flag.suggested_importance && (
                      <span className="ml-2 text-xs text-muted">
                        {flag.current_importance} → {flag.suggested_importance}
                      </span>
                    )}
                  </p>
                  <p className="text-xs text-muted">{flag.reason}</p>
                </li>
              ))}
            </ul>
          )}
        </section>
      )}
    </div>
  );
}
