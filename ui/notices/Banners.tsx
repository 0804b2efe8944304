/**
 * The notices above every layout: the backend banner, the what's-new note and, now and then, the
 * support card. Mounting it sets the notices up and starts the health probe.
 */
import { useEffect, useState } from 'react';
import { useStore } from '../api/store';
import { showsBackendBanner } from './backendHealth';
import { BackendDownBanner } from './BackendDownBanner';
import { ChangelogDialog } from './ChangelogDialog';
import { supportPromptDue } from './donation';
import { SUPPORT_LINKS } from './noticeLinks';
import { notices } from './notices';
import { SupportPrompt } from './SupportPrompt';
import { WhatsNewBanner } from './WhatsNewBanner';

export function Banners() {
  const state = useStore(notices.store);
  const [changelogOpen, setChangelogOpen] = useState(false);

  useEffect(() => {
    void notices.setUp();
    return notices.watchBackend();
  }, []);

  const { version, donation } = state;
  return (
    <>
      {showsBackendBanner(state.health, state.bannerDismissedAt) && <BackendDownBanner onDismiss={notices.dismissBackendBanner} />}
      {version.isFreshVersion && version.currentVersion && !state.whatsNewHidden && (
        <WhatsNewBanner
          currentVersion={version.currentVersion}
          previousVersion={version.previousVersion}
          supportLinks={donation.hasDonated ? [] : SUPPORT_LINKS}
          onViewChangelog={() => setChangelogOpen(true)}
          onAcknowledge={notices.acknowledgeVersion}
          onHide={notices.hideWhatsNew}
        />
      )}
      {changelogOpen && <ChangelogDialog onClose={() => setChangelogOpen(false)} />}
      {supportPromptDue(donation, SUPPORT_LINKS.length > 0) && (
        <SupportPrompt
          openCount={donation.appOpenCount}
          supportLinks={SUPPORT_LINKS}
          onDonated={notices.markDonated}
          onNotNow={notices.postponeSupportPrompt}
        />
      )}
    </>
  );
}
