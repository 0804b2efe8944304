import { useLayoutEffect, useRef } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import type { OutlineSection } from './planningApi';
import { sectionPreview } from './planningForm';

interface OutlineSectionCardProps {
  section: OutlineSection;
  expanded: boolean;
  onToggle(): void;
  onChange(content: string): void;
}

/** One "## " section of the outline: a header that folds it, and its text while open. */
export function OutlineSectionCard({ section, expanded, onToggle, onChange }: OutlineSectionCardProps) {
  const area = useRef<HTMLTextAreaElement>(null);

  // The text area grows to fit its text whenever it opens and whenever the text changes.
  useLayoutEffect(() => {
    const box = area.current;
    if (!box) return;
    box.style.height = 'auto';
    box.style.height = `${box.scrollHeight + 2}px`;
  }, [expanded, section.content]);

  const preview = expanded ? '' : sectionPreview(section.content);
  return (
    <div className="card overflow-hidden">
      <button
        type="button"
        aria-expanded={expanded}
        onClick={onToggle}
        className="flex w-full items-center gap-2 px-4 py-2.5 text-left hover:bg-surface"
      >
        {expanded ? <ChevronDown size={15} className="shrink-0 text-muted" /> : <ChevronRight size={15} className="shrink-0 text-muted" />}
        <span className="shrink-0 font-display text-[0.95rem] text-ink">{section.heading}</span>
        {preview && <span className="min-w-0 truncate text-xs text-muted">{preview}</span>}
      </button>
      {expanded && (
        <div className="border-t border-line px-4 py-3">
          <textarea
            ref={area}
            aria-label={section.heading}
            spellCheck
            value={section.content}
            onChange={(event) => onChange(event.target.value)}
            className="field min-h-[6rem] resize-none overflow-hidden font-mono text-[0.85rem] leading-relaxed"
          />
        </div>
      )}
    </div>
  );
}
