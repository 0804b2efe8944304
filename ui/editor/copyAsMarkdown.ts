/**
 * Copying from rendered Markdown gives Markdown back, so a passage copied from an AI answer pastes
 * into the editor with its emphasis, lists and quotes intact.
 */

function wrapUnlessEmpty(text: string, before: string, after: string): string {
  return text ? before + text + after : '';
}

function styleMarkers(element: Element): string {
  const bold = element.classList.contains('font-semibold') || element.classList.contains('font-bold');
  const italic = element.classList.contains('italic');
  if (bold && italic) return '***';
  if (bold) return '**';
  if (italic) return '*';
  return '';
}

/** The Markdown for one node of rendered Markdown. */
export function nodeToMarkdown(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return node.textContent ?? '';
  if (node.nodeType !== Node.ELEMENT_NODE) return '';
  const element = node as Element;
  const text = Array.from(element.childNodes, nodeToMarkdown).join('');
  const tag = element.tagName.toLowerCase();
  switch (tag) {
    case 'strong':
    case 'b':
      return wrapUnlessEmpty(text, '**', '**');
    case 'em':
    case 'i':
      return wrapUnlessEmpty(text, '*', '*');
    case 'u':
      return wrapUnlessEmpty(text, '<u>', '</u>');
    case 'code':
      return wrapUnlessEmpty(text, '`', '`');
    case 'br':
      return '\n';
    case 'hr':
      return '\n\n---\n\n';
    case 'p':
      return wrapUnlessEmpty(text, '', '\n\n');
    case 'h1':
    case 'h2':
    case 'h3':
    case 'h4':
    case 'h5':
    case 'h6':
      return wrapUnlessEmpty(text, '**', '**\n\n');
    case 'blockquote':
      if (!text) return '';
      return (
        text
          .split('\n')
          .map((line) => (line ? `> ${line}` : line))
          .join('\n') + '\n\n'
      );
    case 'ul':
    case 'ol':
      return wrapUnlessEmpty(text, '', '\n');
    case 'li': {
      const marker = element.parentElement?.tagName.toLowerCase() === 'ol' ? '1. ' : '- ';
      return marker + text.replace(/\n+$/, '') + '\n';
    }
    default: {
      if (!text) return '';
      const markers = styleMarkers(element);
      return markers + text + markers;
    }
  }
}

/** The Markdown for everything selected, or the empty text. */
export function selectionToMarkdown(selection: Selection | null): string {
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return '';
  const fragment = selection.getRangeAt(0).cloneContents();
  const markdown = Array.from(fragment.childNodes, nodeToMarkdown).join('');
  return markdown.replace(/\n{3,}/g, '\n\n').trim();
}

export interface CopyEventLike {
  clipboardData: Pick<DataTransfer, 'setData'> | null;
  preventDefault(): void;
}

/**
 * Handles a copy inside rendered Markdown: puts the selection's Markdown on the clipboard as plain
 * text only. Returns false (leaving the copy to the web view) when there is nothing to convert.
 */
export function copyAsMarkdown(event: CopyEventLike, selection: Selection | null = window.getSelection()): boolean {
  const markdown = selectionToMarkdown(selection);
  if (!markdown || !event.clipboardData) return false;
  event.clipboardData.setData('text/plain', markdown);
  event.preventDefault();
  return true;
}
