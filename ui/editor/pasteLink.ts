/**
 * Pasting a web address over selected plain text makes the selection a Markdown link. Stricter
 * than the stock lang-markdown handler: a selection touching code, HTML, comments, links, images,
 * addresses, escapes, entities, markup marks or a rule gets a plain paste.
 */
import { markdownLanguage } from '@codemirror/lang-markdown';
import { syntaxTree } from '@codemirror/language';
import type { EditorState, Extension, TransactionSpec } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import type { SyntaxNodeRef } from '@lezer/common';

const ADDRESS = /^(?:https?:\/\/|mailto:|xmpp:|www\.)/;
const NOT_PLAIN_TEXT = /code|horizontalrule|html|link|comment|processing|escape|entity|image|mark|url/i;

/** True when the node starts or ends strictly inside the range while also reaching outside it. */
function crossesEdge(node: SyntaxNodeRef, range: { from: number; to: number }): boolean {
  let { from, to } = node;
  if (to <= range.from || from >= range.to || (from < range.from && to > range.to)) return false;
  // A construct selected whole, or with its own marks left out, does not count as crossing.
  const inner = node.node;
  const first = inner.firstChild;
  const last = inner.lastChild;
  if (first && last && first.from === from && last.to === to && /Mark/.test(first.name) && last.name === first.name) {
    from = first.to;
    to = last.from;
  }
  return (range.from < from || range.to > to) && (from < range.from || to > range.to);
}

/** The edit that turns the main selection into a link to `pasted`, or null for a plain paste. */
export function linkPaste(state: EditorState, pasted: string): TransactionSpec | null {
  const main = state.selection.main;
  if (main.empty || !ADDRESS.test(pasted)) return null;
  const target = pasted.startsWith('www.') ? `https://${pasted}` : pasted;
  if (!markdownLanguage.isActiveAt(state, main.from, 1)) return null;
  let plain = true;
  syntaxTree(state).iterate({
    from: main.from,
    to: main.to,
    enter(node) {
      const overlaps = node.from < main.to && node.to > main.from;
      if ((overlaps && NOT_PLAIN_TEXT.test(node.name)) || crossesEdge(node, main)) plain = false;
      return plain;
    },
  });
  if (!plain) return null;
  return {
    changes: [
      { from: main.from, insert: '[' },
      { from: main.to, insert: `](${target})` },
    ],
    userEvent: 'input.paste',
    scrollIntoView: true,
  };
}

export function pasteURLAsLink(): Extension {
  return EditorView.domEventHandlers({
    paste(event, view) {
      const pasted = event.clipboardData?.getData('text/plain');
      const linkEdit = pasted ? linkPaste(view.state, pasted) : null;
      if (!linkEdit) return false;
      event.preventDefault();
      view.dispatch(linkEdit);
      return true;
    },
  });
}
