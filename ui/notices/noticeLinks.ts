/**
 * Where the notices point: the change log (bundled, shown in the app), the support addresses a
 * build may define (VITE_TESSALY_SPONSOR_URL, VITE_TESSALY_TIP_URL), the licence and the credits.
 * A line that would link to an address the build does not define is not shown.
 */
import { isExternalLink } from '../api/externalLink';
import changelog from '../../CHANGELOG.md?raw';

/** The project's CHANGELOG.md, as Markdown. */
export const CHANGELOG_MARKDOWN: string = changelog;

function address(value: unknown): string | null {
  return typeof value === 'string' && isExternalLink(value.trim()) ? value.trim() : null;
}

export interface SupportLink {
  label: string;
  url: string;
}

/** The support links this build defines, in the order they are offered. */
export const SUPPORT_LINKS: readonly SupportLink[] = [
  { label: 'sponsoring on GitHub', url: address(import.meta.env.VITE_TESSALY_SPONSOR_URL) },
  { label: 'tipping on Ko-fi', url: address(import.meta.env.VITE_TESSALY_TIP_URL) },
].filter((link): link is SupportLink => link.url !== null);

export const LICENSE_NAME = 'All rights reserved';

export const CREDITS =
  'Built with React, CodeMirror, markdown-it, Tailwind CSS, Lucide, cpp-httplib, nlohmann/json, libcurl, cmark, libzip, GTK and WebKitGTK.';
