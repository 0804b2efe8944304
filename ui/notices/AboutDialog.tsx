/** `AboutDialog`: the version, the update check, the change log, the licence and the credits. */
import { useState } from 'react';
import { useStore } from '../api/store';
import { ModalFrame, Section, mutedText } from '../kit/dialogParts';
import { ChangelogDialog } from './ChangelogDialog';
import { CREDITS, LICENSE_NAME } from './noticeLinks';
import { notices } from './notices';

export function AboutDialog({ onClose }: { onClose(): void }) {
  const { version, updateStatus } = useStore(notices.store);
  const [changelogOpen, setChangelogOpen] = useState(false);
  // The dialog opens once the running version is known (it is asked for at start-up).
  if (version.currentVersion === null) return null;
  const checking = updateStatus === 'checking';
  return (
    <>
      <ModalFrame title="About" closeTooltip="Close" onClose={onClose} width="max-w-md">
        <div className="text-center">
          <p className="font-display text-3xl text-ink">Tessaly</p>
          <p className="mt-1 text-sm text-muted">Version {version.currentVersion}</p>
        </div>
        <Section title="Updates">
          <div className="flex flex-wrap items-center gap-3">
            <button type="button" className="btn" disabled={checking} onClick={notices.checkForUpdates}>
              {checking ? 'Checking...' : 'Check for updates'}
            </button>
            <button type="button" className="text-sm text-brand underline underline-offset-2" onClick={() => setChangelogOpen(true)}>
              View changelog
            </button>
          </div>
          <p className={mutedText}>Automatic updates are not configured for this build.</p>
        </Section>
        <Section title="Project">
          <p className="text-sm">Licence: {LICENSE_NAME}</p>
          <p className={mutedText}>{CREDITS}</p>
        </Section>
      </ModalFrame>
      {changelogOpen && <ChangelogDialog onClose={() => setChangelogOpen(false)} />}
    </>
  );
}
