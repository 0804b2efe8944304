import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubBackend } from '../api/testBackend';

async function loadNotices() {
  vi.resetModules();
  return import('./index');
}

describe('AboutDialog', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    localStorage.clear();
  });

  it('opens once the version is known, with updates, the change log, the licence and credits', async () => {
    stubBackend({ 'GET /health': { status: 'ok' } });
    const { AboutDialog, Banners } = await loadNotices();
    const onClose = vi.fn();
    const { rerender } = render(<AboutDialog onClose={onClose} />);
    expect(screen.queryByRole('dialog')).toBeNull(); // the version is not asked for yet

    rerender(
      <>
        <Banners />
        <AboutDialog onClose={onClose} />
      </>,
    );
    const about = await screen.findByRole('dialog', { name: 'About' });
    expect(within(about).getByText('Tessaly')).toBeTruthy();
    expect(within(about).getByText('Version 1.0.5')).toBeTruthy();
    expect(within(about).getByText('Automatic updates are not configured for this build.')).toBeTruthy();
    expect(within(about).getByText(/^Licence: /)).toBeTruthy();

    const check = within(about).getByRole('button', { name: 'Check for updates' }) as HTMLButtonElement;
    fireEvent.click(check);
    expect(check.disabled).toBe(false); // checking ends at once; no update is offered

    fireEvent.click(within(about).getByRole('button', { name: 'View changelog' }));
    expect(screen.getByRole('dialog', { name: 'Changelog' })).toBeTruthy();

    fireEvent.click(within(about).getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalled();
  });

  it('the heart beside About shows only after the author said they donated', async () => {
    const { DonationHeart } = await loadNotices();
    const { unmount } = render(<DonationHeart />);
    expect(screen.queryByTitle('Thank you for donating!')).toBeNull();
    unmount();

    localStorage.setItem('tessaly.donation.hasDonated', 'true');
    const fresh = await loadNotices();
    render(<fresh.DonationHeart />);
    expect(screen.getByTitle('Thank you for donating!').textContent).toBe('♥');
  });
});
