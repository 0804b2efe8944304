import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubBackend, unreachable } from '../api/testBackend';

const LAST_SEEN = 'tessaly.app.lastSeenVersion';

/** A fresh copy of the feature, so each test starts from a new run's notices. */
async function loadNotices() {
  vi.resetModules();
  return import('./index');
}

describe('Banners', () => {
  beforeEach(() => {
    localStorage.clear();
    sessionStorage.clear();
  });
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it('the first run stores the version and shows no note', async () => {
    stubBackend({ 'GET /health': { status: 'ok' } });
    const { Banners } = await loadNotices();
    render(<Banners />);
    await vi.waitFor(() => expect(localStorage.getItem(LAST_SEEN)).toBe('1.0.5'));
    expect(screen.queryByText('Updated to v1.0.5.')).toBeNull();
    expect(localStorage.getItem('tessaly.donation.appOpenCount')).toBe('1');
  });

  it('after an update the note names both versions; the change log opens; "Got it" ends it', async () => {
    localStorage.setItem(LAST_SEEN, '1.0.4');
    stubBackend({ 'GET /health': { status: 'ok' } });
    const { Banners } = await loadNotices();
    render(<Banners />);

    expect(await screen.findByText('Updated to v1.0.5.')).toBeTruthy();
    expect(screen.getByText('(from v1.0.4)')).toBeTruthy();
    // No support address in this build: the support line is left out.
    expect(screen.queryByText(/Enjoying the updates/)).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'View changelog' }));
    const log = screen.getByRole('dialog', { name: 'Changelog' });
    expect(within(log).getByText('1.0.5')).toBeTruthy();
    fireEvent.click(within(log).getByRole('button', { name: 'Close' }));

    fireEvent.click(screen.getByRole('button', { name: 'Got it' }));
    expect(screen.queryByText('Updated to v1.0.5.')).toBeNull();
    expect(localStorage.getItem(LAST_SEEN)).toBe('1.0.5');
  });

  it('"✕" hides the note for this run only', async () => {
    localStorage.setItem(LAST_SEEN, '1.0.4');
    stubBackend({ 'GET /health': { status: 'ok' } });
    const { Banners } = await loadNotices();
    render(<Banners />);
    fireEvent.click(await screen.findByRole('button', { name: 'Hide for now (will return on next launch)' }));
    expect(screen.queryByText('Updated to v1.0.5.')).toBeNull();
    expect(localStorage.getItem(LAST_SEEN)).toBe('1.0.4');
  });

  it('the red banner names the address and the command, and Dismiss hides it', async () => {
    vi.useFakeTimers({ now: 1_000, toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    let up = true;
    stubBackend({ 'GET /health': () => (up ? { status: 'ok' } : unreachable) });
    const { Banners } = await loadNotices();
    render(<Banners />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.queryByRole('alert')).toBeNull();

    up = false;
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    const banner = screen.getByRole('alert');
    expect(banner.textContent).toContain('Backend not responding.');
    expect(banner.textContent).toContain("Tessaly can't reach the local API at localhost:3000.");
    expect(within(banner).getByText('../build/bin/tessaly-backend --port 3000 --ui ../dist')).toBeTruthy();
    expect(within(banner).getByText('backend/')).toBeTruthy();

    fireEvent.click(within(banner).getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
