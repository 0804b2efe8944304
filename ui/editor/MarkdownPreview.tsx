/**
 * `MarkdownPreview`: compact rendered Markdown for chat answers. Copying from it gives Markdown
 * back; links open in the system browser and never move the app's own page.
 */
import { useMemo, type ClipboardEvent, type MouseEvent } from 'react';
import { isExternalLink, openExternalLink } from '../api/externalLink';
import { copyAsMarkdown } from './copyAsMarkdown';
import { renderMarkdown } from './markdownRender';
import './markdownPreview.css';

/** Keeps every link click inside the preview from navigating; web and mail links open outside. */
export function handlePreviewClick(event: Pick<MouseEvent, 'target' | 'preventDefault'>, open: (url: string) => unknown = openExternalLink): void {
  const anchor = (event.target as Element | null)?.closest?.('a');
  if (!anchor) return;
  event.preventDefault();
  const href = anchor.getAttribute('href') ?? '';
  if (isExternalLink(href)) void open(href);
}

export function MarkdownPreview({ content }: { content: string }) {
  const html = useMemo(() => renderMarkdown(content), [content]);
  return (
    <div
      className="markdown-preview"
      onCopy={(event: ClipboardEvent) => copyAsMarkdown(event)}
      onClick={(event) => handlePreviewClick(event)}
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
}
