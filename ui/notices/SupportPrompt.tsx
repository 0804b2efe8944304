/** "A small ask": the occasional support card in the lower right corner. */
import { Fragment, useEffect } from 'react';
import { openExternalLink } from '../api/externalLink';
import type { SupportLink } from './noticeLinks';

interface SupportPromptProps {
  openCount: number;
  supportLinks: readonly SupportLink[];
  onDonated(): void;
  onNotNow(): void;
}

export function SupportPrompt({ openCount, supportLinks, onDonated, onNotNow }: SupportPromptProps) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onNotNow();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onNotNow]);

  return (
    <aside
      aria-label="A small ask"
      className="fixed right-4 bottom-20 z-[65] w-80 space-y-2 rounded-xl border border-line bg-panel p-4 text-sm text-ink shadow-2xl shadow-black/50"
    >
      <h2 className="font-semibold">A small ask</h2>
      <p className="text-muted">
        You've launched Tessaly {openCount} times. If it's helping your writing, consider chipping in to keep development going.
      </p>
      <p className="flex flex-wrap gap-x-1">
        {supportLinks.map((support, index) => (
          <Fragment key={support.url}>
            {index > 0 && <span className="text-muted">·</span>}
            <a
              href={support.url}
              className="text-brand underline underline-offset-2"
              onClick={(event) => {
                event.preventDefault();
                void openExternalLink(support.url);
              }}
            >
              {support.label}
            </a>
          </Fragment>
        ))}
      </p>
      <div className="flex justify-end gap-2">
        <button type="button" className="btn btn-ghost" onClick={onDonated}>
          Already donated
        </button>
        <button type="button" className="btn" onClick={onNotNow}>
          Not now
        </button>
      </div>
    </aside>
  );
}
