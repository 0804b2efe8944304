// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';

const host = vi.hoisted(() => ({ openUrl: vi.fn() }));
vi.mock('./host', () => host);

import { isExternalLink, openExternalLink } from './externalLink';

describe('openExternalLink', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['https://example.com/a?b=c', true],
    ['http://localhost:3000', true],
    ['mailto:author@example.com', true],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['tessaly://app/index.html', false],
    ['not a url', false],
  ])('%s is opened: %s', (url, allowed) => {
    expect(isExternalLink(url)).toBe(allowed);
  });

  it('falls back to a new window when the host fails', async () => {
    host.openUrl.mockRejectedValueOnce(new Error('bridge gone'));
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await openExternalLink('https://example.com');
    expect(open).toHaveBeenCalledWith('https://example.com', '_blank', 'noopener,noreferrer');
  });

  it('never opens a disallowed scheme', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    host.openUrl.mockClear();
    await openExternalLink('javascript:alert(1)');
    expect(host.openUrl).not.toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
  });
});
