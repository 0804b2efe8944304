// Start-up notices against the real backend: the red banner when the backend stops (on
// Playwright's clock, no real waits), the what's-new note after a version change, the About
// dialog, and the first run that only remembers the version.
import { check, journey, JourneyFailure, noText, poll, screenshot, seeText } from '../harness.mjs';

const LAST_SEEN = 'tessaly.app.lastSeenVersion';
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);

/**
 * Moves the page's clock on a second at a time until a health probe is sent, then waits for its
 * answer; says whether it was a success. Probes time out on the page's clock too: moved on while
 * a probe still waits for its answer, the clock would count it as failed.
 */
async function untilProbeAnswered(page) {
  const isProbe = (request) => new URL(request.url()).pathname === '/health';
  for (let second = 0; second < 15; second++) {
    const sent = page.waitForEvent('request', { predicate: isProbe, timeout: 300 }).catch(() => null);
    await page.clock.runFor(1_000);
    const probe = await sent;
    if (probe) return (await probe.response())?.ok() ?? false;
  }
  throw new JourneyFailure('no health probe within 15 s of the page clock');
}

journey('backend banner: shown within the probe window, dismissed, and back after the next outage', async ({ page, backend }) => {
  // The page's timers run on a paused fake clock from here on; the first probe runs at load.
  await page.clock.install();
  await page.reload();
  await page.clock.pauseAt(Date.now() + 1000);
  await seeText(page, 'Recent Projects');
  const banner = page.getByRole('alert').filter({ hasText: 'Backend not responding.' });
  check((await banner.count()) === 0, 'no banner while the backend answers');

  await backend.stop();
  await page.clock.runFor(13_000); // probe interval plus time limit
  await banner.waitFor();
  check((await banner.innerText()).includes(`Tessaly can't reach the local API at localhost:${backend.port}.`), await banner.innerText());
  await seeText(page, `../build/bin/tessaly-backend --port ${backend.port} --ui ../dist`);
  await screenshot(page, 'backend-banner');

  await banner.getByRole('button', { name: 'Dismiss' }).click();
  await noText(page, 'Backend not responding.');
  await page.clock.runFor(30_000);
  check((await banner.count()) === 0, 'stays dismissed while the backend stays down');

  await backend.restart();
  check(await untilProbeAnswered(page), 'a probe finds the backend up again');
  await poll(() => page.evaluate(() => fetch('/health').then((r) => r.ok).catch(() => false)), Boolean, { what: 'the backend up' });
  check((await banner.count()) === 0, 'no banner while it is up');

  await backend.stop();
  // A probe sent while the backend was still stopping may have been answered; later probes run
  // on the page's clock, so it moves on until one of them finds the backend gone.
  await poll(async () => {
    await page.clock.runFor(5_000);
    return banner.isVisible();
  }, Boolean, { what: 'the banner after the next outage' });
});

journey("what's new: shown after a version change with the change log, gone after Got it", async ({ page }) => {
  await seeText(page, 'Recent Projects');
  // The first run remembered the running version without showing anything.
  await poll(() => stored(page, LAST_SEEN), (v) => v === '1.0.5', { what: 'the version stored on the first run' });
  await noText(page, 'Updated to v1.0.5.');

  await page.evaluate((k) => localStorage.setItem(k, '1.0.4'), LAST_SEEN);
  await page.reload();
  await seeText(page, 'Updated to v1.0.5.');
  await seeText(page, '(from v1.0.4)');
  await screenshot(page, 'whats-new');

  await page.getByRole('button', { name: 'View changelog' }).click();
  const log = page.getByRole('dialog', { name: 'Changelog' });
  await log.getByText('The first release of Tessaly built from this repository', { exact: false }).waitFor();
  await screenshot(page, 'changelog');
  await log.getByRole('button', { name: 'Close' }).click();

  // "✕" hides it for this run; it is back on the next start.
  await page.getByRole('button', { name: 'Hide for now (will return on next launch)' }).click();
  await noText(page, 'Updated to v1.0.5.');
  await page.reload();
  await seeText(page, 'Updated to v1.0.5.');

  await page.getByRole('button', { name: 'Got it' }).click();
  await noText(page, 'Updated to v1.0.5.');
  check((await stored(page, LAST_SEEN)) === '1.0.5', 'Got it stores the running version');
  await page.reload();
  await seeText(page, 'Recent Projects');
  await noText(page, 'Updated to v1.0.5.');
});

journey('about: the version, the update check and the licence, from the navigator', async ({ page, backend }) => {
  await backend.api('POST', '/api/projects/create', { folder_path: '', title: 'North Light', description: '', story_type: 'novel' });
  await poll(() => stored(page, 'tessaly.donation.appOpenCount'), (v) => v === '1', { what: 'this start counted' });
  await page.reload();
  await seeText(page, 'Recent Projects');
  check((await stored(page, 'tessaly.donation.appOpenCount')) === '1', 'a reload is not another start');
  await page.getByTitle('Open North Light').click();

  await page.getByRole('button', { name: 'ℹ About' }).click();
  const about = page.getByRole('dialog', { name: 'About' });
  await about.getByText('Version 1.0.5').waitFor();
  await about.getByRole('button', { name: 'Check for updates' }).click();
  await about.getByText('Automatic updates are not configured for this build.').waitFor();
  await about.getByText(/^Licence: /).waitFor();
  await screenshot(page, 'about');
  check((await page.getByTitle('Thank you for donating!').count()) === 0, 'no heart before a donation');
  await about.getByRole('button', { name: 'Close' }).click();
  await noText(page, 'Version 1.0.5');
});
