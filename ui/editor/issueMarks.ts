/**
 * The issue-mark layer every editor carries: a table of located advisor issues keyed by id, the
 * marks drawn from it, stack badges where several issues start together, and the
 * `tessaly:issue-click` page event raised when a mark is clicked.
 */
import { EditorState, StateEffect, type ChangeDesc, StateField, type Extension, type Range } from '@codemirror/state';
import { Decoration, EditorView, WidgetType, type DecorationSet } from '@codemirror/view';
import { ISSUE_CLICK_EVENT, type IssueClickDetail } from '../api/pageEvents';

/** An issue found by an advisor pass, as the backend returns it. */
export interface AdvisorIssue {
  id: string;
  /** The passage as reviewed: a suggestion applies only while the mark still holds exactly this. */
  quote: string;
  /** Where the quote starts in the reviewed text, when the backend says. */
  at?: number;
  severity: string;
  category: string;
  explanation: string;
  suggestions: string[];
}

export type PassCategory = 'readability' | 'structure' | 'context';

/** An issue anchored in the editor's text (`from` < `to`). */
export interface LocatedIssue {
  issue: AdvisorIssue;
  from: number;
  to: number;
  passCategory: PassCategory;
}

export type IssueTable = ReadonlyMap<string, LocatedIssue>;

export { ISSUE_CLICK_EVENT, type IssueClickDetail };

const addIssuesEffect = StateEffect.define<LocatedIssue[]>();
const removeIssueEffect = StateEffect.define<string>();
const clearIssuesEffect = StateEffect.define<null>();

interface IssueLayer {
  table: IssueTable;
  marks: DecorationSet;
}

/** Carries each entry through the edit: text typed at either edge joins the passage. */
function mapTable(table: IssueTable, changes: ChangeDesc): IssueTable {
  const next = new Map<string, LocatedIssue>();
  for (const [id, entry] of table) {
    const from = changes.mapPos(entry.from, -1);
    const to = changes.mapPos(entry.to, 1);
    if (to > from) next.set(id, from === entry.from && to === entry.to ? entry : { ...entry, from, to });
  }
  return next;
}

function fitsIn(entry: LocatedIssue, length: number): boolean {
  return Number.isInteger(entry.from) && Number.isInteger(entry.to) && entry.from >= 0 && entry.to <= length;
}

// Classes come from AI replies; only known values reach the page.
function severityClass(severity: string): string {
  if (severity === 'praise' || severity === 'suggestion') return severity;
  return 'problem';
}

function passClass(pass: string): string {
  return pass === 'structure' || pass === 'context' ? pass : 'readability';
}

class StackBadge extends WidgetType {
  constructor(
    readonly pos: number,
    readonly count: number,
  ) {
    super();
  }
  eq(other: StackBadge) {
    return other.pos === this.pos && other.count === this.count;
  }
  toDOM() {
    const badge = document.createElement('span');
    badge.className = 'cm-issue-stack-badge';
    badge.textContent = String(this.count);
    badge.title = `${this.count} issues here -- click to view`;
    badge.setAttribute('data-issue-badge-pos', String(this.pos));
    return badge;
  }
  ignoreEvent() {
    return false;
  }
}

function drawMarks(table: IssueTable): DecorationSet {
  const ranges: Range<Decoration>[] = [];
  const startCounts = new Map<number, number>();
  for (const entry of table.values()) {
    if (entry.from >= entry.to) continue;
    ranges.push(
      Decoration.mark({
        class: `cm-issue-mark cm-issue-${passClass(entry.passCategory)} cm-issue-${severityClass(entry.issue.severity)}`,
        attributes: { 'data-issue-id': entry.issue.id },
      }).range(entry.from, entry.to),
    );
    startCounts.set(entry.from, (startCounts.get(entry.from) ?? 0) + 1);
  }
  for (const [pos, count] of startCounts) {
    if (count > 1) ranges.push(Decoration.widget({ widget: new StackBadge(pos, count), side: -1 }).range(pos));
  }
  return Decoration.set(ranges, true);
}

const issueLayerField = StateField.define<IssueLayer>({
  create: () => ({ table: new Map(), marks: Decoration.none }),
  update(layer, tr) {
    let table = tr.docChanged ? mapTable(layer.table, tr.changes) : layer.table;
    let touched = tr.docChanged;
    for (const effect of tr.effects) {
      if (effect.is(addIssuesEffect)) {
        const next = new Map(table);
        for (const entry of effect.value) if (fitsIn(entry, tr.newDoc.length)) next.set(entry.issue.id, entry);
        table = next;
        touched = true;
      } else if (effect.is(removeIssueEffect) && table.has(effect.value)) {
        const next = new Map(table);
        next.delete(effect.value);
        table = next;
        touched = true;
      } else if (effect.is(clearIssuesEffect) && table.size > 0) {
        table = new Map();
        touched = true;
      }
    }
    return touched ? { table, marks: drawMarks(table) } : layer;
  },
  provide: (field) => EditorView.decorations.from(field, (layer) => layer.marks),
});

/** The issue table of an editor state (empty when the layer is not installed). */
export function issueTable(state: EditorState): IssueTable {
  return state.field(issueLayerField, false)?.table ?? new Map();
}

/** Enters each issue under its id, replacing an entry with the same id. Entries outside the text are skipped. */
export function addIssuesEffects(issues: LocatedIssue[]): StateEffect<unknown>[] {
  return [addIssuesEffect.of(issues)];
}

export function removeIssueEffects(ids: readonly string[]): StateEffect<unknown>[] {
  return ids.map((id) => removeIssueEffect.of(id));
}

export function addIssues(view: EditorView, issues: LocatedIssue[]): boolean {
  if (issues.length === 0) return false;
  view.dispatch({ effects: addIssuesEffects(issues) });
  return true;
}

export function removeIssue(view: EditorView, id: string): boolean {
  if (!issueTable(view.state).has(id)) return false;
  view.dispatch({ effects: removeIssueEffects([id]) });
  return true;
}

/** Empties the table; an empty table is left alone. */
export function clearIssues(view: EditorView): boolean {
  if (issueTable(view.state).size === 0) return false;
  view.dispatch({ effects: clearIssuesEffect.of(null) });
  return true;
}

/** The ids to show for a click: the issues under the pointer, else the clicked one alone. */
export function issueIdsAt(table: IssueTable, pos: number | null, clickedId: string): string[] {
  if (pos !== null) {
    const ids = [...table.values()].filter((e) => e.from <= pos && pos < e.to).map((e) => e.issue.id);
    if (ids.length > 0) return ids;
  }
  return [clickedId];
}

export function issueIdsStartingAt(table: IssueTable, pos: number): string[] {
  return [...table.values()].filter((e) => e.from === pos).map((e) => e.issue.id);
}

function idsForClick(view: EditorView, event: MouseEvent): string[] | null {
  const table = issueTable(view.state);
  for (let node = event.target as Element | null; node && node !== view.dom; node = node.parentElement) {
    const badgePos = node.getAttribute?.('data-issue-badge-pos');
    if (badgePos !== null && badgePos !== undefined) {
      const ids = issueIdsStartingAt(table, Number(badgePos));
      return ids.length > 0 ? ids : null;
    }
    const id = node.getAttribute?.('data-issue-id');
    if (id) return issueIdsAt(table, view.posAtCoords({ x: event.clientX, y: event.clientY }), id);
  }
  return null;
}

const issueClickHandler = EditorView.domEventHandlers({
  click(event, view) {
    const issueIds = idsForClick(view, event);
    if (issueIds) {
      view.dom.dispatchEvent(
        new CustomEvent<IssueClickDetail>(ISSUE_CLICK_EVENT, { bubbles: true, detail: { issueIds } }),
      );
    }
    // Not consumed: the editor still places the cursor.
    return false;
  },
});

const issueMarkStyles = EditorView.baseTheme({
  '.cm-issue-mark': {
    cursor: 'pointer',
    textDecorationLine: 'underline',
    textDecorationStyle: 'solid',
    textDecorationThickness: '2px',
    transition: 'background-color 120ms ease',
  },
  '.cm-issue-mark:hover': { filter: 'brightness(1.15)' },
  '.cm-issue-readability': {
    backgroundColor: 'rgba(245, 158, 11, 0.16)',
    textDecorationColor: 'rgba(245, 158, 11, 0.85)',
  },
  '.cm-issue-structure': {
    backgroundColor: 'rgba(139, 92, 246, 0.16)',
    textDecorationColor: 'rgba(139, 92, 246, 0.85)',
  },
  '.cm-issue-context': {
    backgroundColor: 'rgba(20, 184, 166, 0.18)',
    textDecorationColor: 'rgba(20, 184, 166, 0.85)',
  },
  '.cm-issue-praise': { fontStyle: 'italic' },
  '.cm-issue-stack-badge': {
    display: 'inline-block',
    minWidth: '16px',
    padding: '0 4px',
    marginRight: '2px',
    borderRadius: '8px',
    fontSize: '10px',
    fontWeight: '600',
    lineHeight: '14px',
    textAlign: 'center',
    color: '#ffffff',
    backgroundColor: 'rgba(99, 102, 241, 0.85)',
    cursor: 'pointer',
  },
});

/** The issue-mark layer: table, marks, badges, click event and their look. */
export function issueMarks(): Extension {
  return [issueLayerField, issueClickHandler, issueMarkStyles];
}
