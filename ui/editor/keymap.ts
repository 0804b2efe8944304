/**
 * The editor's key bindings. Mod-f and Mod-h belong to the application and win over everything
 * else; the rest are the usual editing keys without comment toggling or bracket jumps.
 */
import {
  cursorMatchingBracket,
  defaultKeymap,
  historyKeymap,
  indentLess,
  indentMore,
  indentSelection,
  toggleBlockComment,
  toggleComment,
} from '@codemirror/commands';
import {
  closeSearchPanel,
  findNext,
  findPrevious,
  gotoLine,
  openSearchPanel,
  searchPanelOpen,
  selectNextOccurrence,
  selectSelectionMatches,
} from '@codemirror/search';
import { Prec, type Extension } from '@codemirror/state';
import { keymap, type Command, type KeyBinding } from '@codemirror/view';

/**
 * Opens the find panel (seeded with a selection of at most 100 characters); when it is already
 * open, focuses its find field and selects the field's text.
 */
export const openFind: Command = (view) => {
  if (!searchPanelOpen(view.state)) return openSearchPanel(view);
  const field = view.dom.querySelector<HTMLInputElement>('.cm-search [main-field]');
  if (field) {
    field.focus();
    field.select();
  }
  return true;
};

const findKeys: readonly KeyBinding[] = [
  { key: 'Mod-f', run: openFind, scope: 'editor search-panel', preventDefault: true },
  { key: 'Mod-h', run: openFind, scope: 'editor search-panel', preventDefault: true },
];

const searchKeys: readonly KeyBinding[] = [
  { key: 'F3', run: findNext, shift: findPrevious, scope: 'editor search-panel', preventDefault: true },
  { key: 'Mod-g', run: findNext, shift: findPrevious, scope: 'editor search-panel', preventDefault: true },
  { key: 'Escape', run: closeSearchPanel, scope: 'editor search-panel' },
  { key: 'Mod-Shift-l', run: selectSelectionMatches },
  { key: 'Mod-Alt-g', run: gotoLine },
  { key: 'Mod-d', run: selectNextOccurrence, preventDefault: true },
];

// Comment toggles would be formatting keys; bracket jumps and re-indenting have no place in prose.
const leftOut = new Set<Command>([toggleComment, toggleBlockComment, cursorMatchingBracket, indentSelection]);

const editingKeys: readonly KeyBinding[] = [
  { key: 'Tab', run: indentMore, shift: indentLess },
  ...defaultKeymap.filter((binding) => !binding.run || !leftOut.has(binding.run)),
  ...historyKeymap,
];

export function editorKeymap(): Extension {
  return [Prec.highest(keymap.of(findKeys)), keymap.of(searchKeys), keymap.of(editingKeys)];
}
