/** `WhatsNewBanner`: the green note shown once after the installed version changed. */
import { Fragment } from 'react';
import { openExternalLink } from '../api/externalLink';
import type { SupportLink } from './noticeLinks';

interface WhatsNewBannerProps {
  currentVersion: string;
  previousVersion: string | null;
  /** The support links to offer; the second line is left out when there are none. */
  supportLinks: readonly SupportLink[];
  onViewChangelog(): void;
  onAcknowledge(): void;
  onHide(): void;
}

const link = 'font-medium underline underline-offset-2 hover:text-ink';

export function WhatsNewBanner(props: WhatsNewBannerProps) {
  const { currentVersion, previousVersion, supportLinks } = props;
  return (
    <div role="status" className="flex items-start gap-3 border-b border-emerald-500/40 bg-emerald-500/15 px-5 py-2.5 text-sm text-ink">
      <span className="mt-1.5 h-2 w-2 shrink-0 rounded-full bg-emerald-400" aria-hidden />
      <div className="min-w-0 flex-1 space-y-1">
        <p>
          <strong>Updated to v{currentVersion}.</strong>
          {previousVersion && <span className="ml-2 text-muted">(from v{previousVersion})</span>}
          <button type="button" onClick={props.onViewChangelog} className={`ml-3 ${link} text-ok`}>
            View changelog
          </button>
        </p>
        {supportLinks.length > 0 && (
          <p className="text-muted">
            Enjoying the updates? Consider{' '}
            {supportLinks.map((support, index) => (
              <Fragment key={support.url}>
                {index > 0 && ' or '}
                <a
                  href={support.url}
                  className={link}
                  onClick={(event) => {
                    event.preventDefault();
                    void openExternalLink(support.url);
                  }}
                >
                  {support.label}
                </a>
              </Fragment>
            ))}{' '}
            -- it covers the Claude API costs of ongoing development.
          </p>
        )}
      </div>
      <button type="button" onClick={props.onAcknowledge} className="btn shrink-0 px-2.5 py-1 text-xs">
        Got it
      </button>
      <button
        type="button"
        title="Hide for now (will return on next launch)"
        aria-label="Hide for now (will return on next launch)"
        onClick={props.onHide}
        className="shrink-0 rounded px-1.5 py-0.5 text-muted hover:text-ink"
      >
        ✕
      </button>
    </div>
  );
}
