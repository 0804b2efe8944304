/**
 * `openExternalLink`: a web address opens in the system browser, never inside the app's own view.
 * Only http, https and mailto addresses are opened.
 */
const allowedSchemes = new Set(['http:', 'https:', 'mailto:']);

export function isExternalLink(url: string): boolean {
  try {
    return allowedSchemes.has(new URL(url).protocol);
  } catch {
    return false;
  }
}

export async function openExternalLink(url: string): Promise<void> {
  if (!isExternalLink(url)) return;
  try {
    // The host bridge is loaded on first use.
    const host = await import('./host');
    await host.openUrl(url);
  } catch {
    window.open(url, '_blank', 'noopener,noreferrer');
  }
}
