/**
 * The desktop host's bridge ("tessaly" script message handler), with browser fallbacks so the
 * same interface runs in a plain browser tab. Nothing else touches window.webkit.
 */

interface BridgeWindow {
  webkit?: { messageHandlers?: { tessaly?: { postMessage(message: unknown): Promise<unknown> } } };
}

function bridge() {
  return (window as unknown as BridgeWindow).webkit?.messageHandlers?.tessaly;
}

/** True inside the desktop host's web view. */
export function hasHostBridge(): boolean {
  return bridge() !== undefined;
}

async function call<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const handler = bridge();
  if (!handler) throw new Error('No host bridge');
  return (await handler.postMessage({ call: name, args })) as T;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  directory: boolean;
  multiple: boolean;
  title: string;
  filters?: DialogFilter[];
}

/**
 * The host's native open dialog. Returns the chosen path (or paths when `multiple`), or null when
 * cancelled. In a browser the author types a path into a prompt instead.
 */
export async function openDialog(options: OpenDialogOptions): Promise<string | string[] | null> {
  if (hasHostBridge()) return call<string | string[] | null>('openDialog', { ...options });
  const typed = window.prompt(`${options.title}\n\nType the full path of the folder or file:`);
  return typed && typed.trim() ? typed.trim() : null;
}

export interface SaveDialogOptions {
  title: string;
  /** The file name filled in. */
  name: string;
  /** The folder the dialog starts in. */
  folder?: string;
  filters?: DialogFilter[];
}

/**
 * The host's native save dialog (it asks before replacing a file). Returns the chosen path, or
 * null when cancelled. Only the desktop window has one: check `hasHostBridge()` first.
 */
export async function saveDialog(options: SaveDialogOptions): Promise<string | null> {
  return call<string | null>('saveDialog', { ...options });
}

/** Shows a file in the system's file manager (desktop window only). */
export async function showInFolder(path: string): Promise<void> {
  await call('showInFolder', { path });
}

/** Opens an http, https or mailto address in the system browser. */
export async function openUrl(url: string): Promise<void> {
  if (hasHostBridge()) {
    await call('openUrl', { url });
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}

/** The application's version text. */
export async function appVersion(): Promise<string> {
  if (hasHostBridge()) return call<string>('appVersion');
  return __APP_VERSION__;
}

/** The backend's session token as the host hands it over; null outside the host. */
export async function hostSessionToken(): Promise<string | null> {
  if (!hasHostBridge()) return null;
  return call<string>('sessionToken');
}

/** Page events the host raises: the author asked to close the window, or the app must end now. */
export const closeRequestEvent = 'tessaly:close-request';
export const terminateEvent = 'tessaly:terminate';

/**
 * Tells the host whether closing must ask first (there is unsaved work); while it does, the
 * window's close button and Ctrl+Q raise `closeRequestEvent` instead of closing.
 */
export async function setCloseGuard(on: boolean): Promise<void> {
  if (hasHostBridge()) await call('setCloseGuard', { on });
}

/** Closes the window (after the close question was answered); nothing outside the host. */
export async function closeWindow(): Promise<void> {
  if (hasHostBridge()) await call('closeWindow');
}

/**
 * Hands the window's own spell checker the project's language and the words it must accept.
 * Nothing happens outside the host or before a language is known; a refusal changes nothing.
 */
export async function setHostSpelling(language: string | null, words: string[]): Promise<void> {
  if (!hasHostBridge() || !language) return;
  try {
    await call('setSpelling', { language, words });
  } catch {
    // The window keeps its checker as it was; the page's own checker still knows the words.
  }
}
