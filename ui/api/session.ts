/**
 * The per-launch session token that guards every /api/ call. In the host it comes through the
 * bridge; in browser mode the backend printed an address with ?token=…, which the page reads once
 * and keeps in session storage.
 */
import { hostSessionToken } from './host';

const STORAGE_KEY = 'tessaly.session.token';

function tokenFromAddress(): string | null {
  const url = new URL(window.location.href);
  const token = url.searchParams.get('token');
  if (!token) return null;
  url.searchParams.delete('token');
  window.history.replaceState(window.history.state, '', url.toString());
  return token;
}

function readStored(): string | null {
  try {
    return window.sessionStorage.getItem(STORAGE_KEY);
  } catch {
    return null;
  }
}

function store(token: string) {
  try {
    window.sessionStorage.setItem(STORAGE_KEY, token);
  } catch {
    // Without storage the token lives only in memory for this page.
  }
}

let pending: Promise<string | null> | null = null;

/** The token, resolved once per page (looked for again while none was found). */
export function sessionToken(): Promise<string | null> {
  pending ??= (async () => {
    const fromHost = await hostSessionToken().catch(() => null);
    if (fromHost) return fromHost;
    const fromAddress = tokenFromAddress();
    if (fromAddress) {
      store(fromAddress);
      return fromAddress;
    }
    const stored = readStored();
    if (!stored) pending = null;
    return stored;
  })();
  return pending;
}
