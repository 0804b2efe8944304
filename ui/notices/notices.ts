/** The one set of notices of this page, on the real host, storage, clock and backend. */
import { appVersion } from '../api/host';
import { probeHealth } from './noticesApi';
import { createNotices } from './noticesStore';

export const notices = createNotices({
  appVersion,
  probe: probeHealth,
  local: () => window.localStorage,
  session: () => window.sessionStorage,
  now: () => Date.now(),
  random: () => Math.random(),
});
