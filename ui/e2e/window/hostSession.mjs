// The backend a host window launched: waiting for it, and calling it with the window's own token.
import { poll } from '../harness.mjs';

/** The session token of the backend the host launched, as its page holds it. */
export async function apiOf(driver) {
  const token = await driver.script("return await window.webkit.messageHandlers.tessaly.postMessage({ call: 'sessionToken' });");
  return async (method, path, body) => {
    const reply = await fetch(`http://localhost:8000${path}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, ...(body ? { 'Content-Type': 'application/json' } : {}) },
      body: body ? JSON.stringify(body) : undefined,
    });
    if (!reply.ok) throw new Error(`${method} ${path}: ${reply.status} ${await reply.text()}`);
    return reply.json();
  };
}

/** Waits for the backend the host launched to answer. */
export async function backendUp() {
  await poll(() => fetch('http://localhost:8000/health').then((r) => r.ok, () => false), Boolean, { timeout: 20_000, what: 'the backend' });
}
