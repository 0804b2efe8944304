import { ArrowLeft } from 'lucide-react';

interface PlanningHeaderProps {
  projectTitle: string;
  planning: { loading: boolean; loaded: boolean; saving: boolean; unsaved: boolean; justSaved: boolean };
  onBack(): void;
  onSwitchToRaw(): void;
  onSave(): void;
}

function Mark({ tone, text, title }: { tone: 'ok' | 'warn'; text: string; title?: string }) {
  return (
    <span className={`flex items-center gap-1.5 text-xs ${tone === 'ok' ? 'text-ok' : 'text-warn'}`} title={title} data-testid="planning-state">
      <span className={`h-2 w-2 rounded-full ${tone === 'ok' ? 'bg-ok' : 'bg-warn'}`} />
      {text}
    </span>
  );
}

/** The planning screen's header: back, title, the save state, "Raw view" and "Save". */
export function PlanningHeader({ projectTitle, planning, onBack, onSwitchToRaw, onSave }: PlanningHeaderProps) {
  let mark = null;
  if (planning.justSaved) mark = <Mark tone="ok" text="Saved" />;
  else if (planning.unsaved) mark = <Mark tone="warn" text="Unsaved changes" title="You have unsaved changes. Press Ctrl+S to save." />;
  else if (planning.loaded) mark = <Mark tone="ok" text="Saved" />;

  return (
    <header className="flex h-12 shrink-0 items-center gap-3 border-b border-line bg-panel px-4">
      <button type="button" className="btn btn-ghost px-2" title="Back to editor" aria-label="Back to editor" onClick={onBack}>
        <ArrowLeft size={16} />
      </button>
      <h1 className="font-display text-base text-ink">Planning</h1>
      <span className="min-w-0 flex-1 truncate text-sm text-muted">{projectTitle}</span>
      {mark}
      <button type="button" className="btn" title="Edit outline.md as raw Markdown (template switcher lives here)" onClick={onSwitchToRaw}>
        Raw view
      </button>
      <button
        type="button"
        className="btn btn-primary"
        title="Save outline (Ctrl+S)"
        disabled={planning.saving || !planning.unsaved || !planning.loaded}
        onClick={onSave}
      >
        {planning.saving ? 'Saving...' : 'Save'}
      </button>
    </header>
  );
}
