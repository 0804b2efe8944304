/**
 * `EditorToolbar`: formatting buttons over the editor handle, the view actions the workspace hands
 * in, and the editor font choice. Formatting acts on mouse press so the editor keeps its focus and
 * selection; every command is one edit and one undo step.
 */
import {
  BookOpen,
  Bold,
  Eraser,
  FilePlus,
  Heading1,
  Heading2,
  Heading3,
  Italic,
  List,
  ListOrdered,
  Minus,
  Sparkles,
  Strikethrough,
  Underline,
  type LucideIcon,
} from 'lucide-react';
import type { MouseEvent, ReactNode } from 'react';
import type { EditorHandle } from './EditorHandle';
import { editorFonts } from './editorFonts';
import {
  clearFormatting,
  insertSceneBreak,
  toggleLinePrefix,
  toggleWrap,
} from './formattingCommands';
import type { TextEdit, TextRange } from './textDocument';

export interface EditorToolbarProps {
  /** The editor the buttons act on; without one the formatting buttons do nothing. */
  editorView: EditorHandle | null | undefined;
  currentFont: string;
  onFontChange: (font: string) => void;
  onNewTemplate?: () => void;
  onGenerateSceneSummaries?: () => void;
  autoSplitRunning: boolean;
  /** What the scene-summaries run would cost, shown beside its button. */
  sceneSummariesEstimate?: ReactNode;
  onReaderMode?: () => void;
}

type Command = (handle: EditorHandle, range: TextRange) => TextEdit | null;

interface FormatButton {
  label: string;
  icon: LucideIcon;
  command: Command;
}

const wrapWith =
  (before: string, after: string): Command =>
  (handle, range) =>
    toggleWrap(handle, before, after, range);
const prefixWith =
  (prefix: string): Command =>
  (handle, range) =>
    toggleLinePrefix(handle, prefix, range);

const groups: FormatButton[][] = [
  [
    { label: 'Bold', icon: Bold, command: wrapWith('**', '**') },
    { label: 'Italic', icon: Italic, command: wrapWith('*', '*') },
    { label: 'Underline', icon: Underline, command: wrapWith('<u>', '</u>') },
    { label: 'Strikethrough', icon: Strikethrough, command: wrapWith('~~', '~~') },
    { label: 'Clear Formatting', icon: Eraser, command: clearFormatting },
  ],
  [
    { label: 'Heading 1', icon: Heading1, command: prefixWith('# ') },
    { label: 'Heading 2', icon: Heading2, command: prefixWith('## ') },
    { label: 'Heading 3', icon: Heading3, command: prefixWith('### ') },
  ],
  [
    { label: 'Bullet List', icon: List, command: prefixWith('- ') },
    { label: 'Numbered List', icon: ListOrdered, command: prefixWith('1. ') },
  ],
  [{ label: 'Horizontal Rule (scene break)', icon: Minus, command: insertSceneBreak }],
];

/** Runs a formatting command on the selection as it is at the press, then hands focus back. */
export function runFormatting(handle: EditorHandle | null | undefined, command: Command): void {
  if (!handle) return;
  const { from, to } = handle.selection();
  const edit = command(handle, { from, to });
  if (edit) handle.applyEdit(edit);
  handle.focus();
}

const iconButton =
  'flex h-7 w-7 items-center justify-center rounded text-[var(--color-text-muted)] hover:bg-[var(--color-bg-surface)] hover:text-[var(--color-text-primary)]';
const textButton =
  'flex h-7 items-center gap-1.5 rounded border border-[var(--color-border)] px-2 text-xs text-[var(--color-text-primary)] hover:bg-[var(--color-bg-surface)] disabled:cursor-default disabled:opacity-60';

function Separator() {
  return <div className="mx-1 h-5 w-px bg-[var(--color-border)]" aria-hidden="true" />;
}

function ActionButton(props: { title: string; onClick: () => void; disabled?: boolean; children: ReactNode }) {
  return (
    <button type="button" className={textButton} title={props.title} onClick={props.onClick} disabled={props.disabled}>
      {props.children}
    </button>
  );
}

export function EditorToolbar(props: EditorToolbarProps) {
  const { editorView, currentFont, onFontChange, onNewTemplate, onGenerateSceneSummaries, sceneSummariesEstimate, autoSplitRunning, onReaderMode } =
    props;

  const press = (command: Command) => (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    runFormatting(editorView, command);
  };
  // A keyboard press arrives as a click without a mouse press before it.
  const keyboardPress = (command: Command) => (event: MouseEvent) => {
    if (event.detail === 0) runFormatting(editorView, command);
  };

  return (
    <div className="flex shrink-0 flex-wrap items-center gap-0.5 border-b border-[var(--color-border)] bg-[var(--color-bg-panel)] px-2 py-1">
      {groups.map((group, index) => (
        <div key={index} className="flex items-center gap-0.5">
          {index > 0 && <Separator />}
          {group.map(({ label, icon: Icon, command }) => (
            <button
              key={label}
              type="button"
              className={iconButton}
              title={label}
              aria-label={label}
              onMouseDown={press(command)}
              onClick={keyboardPress(command)}
            >
              <Icon size={16} aria-hidden="true" />
            </button>
          ))}
        </div>
      ))}
      <div className="flex-1" />
      <div className="flex items-center gap-1.5">
        {onNewTemplate && (
          <ActionButton title="Apply a different outline template (overwrites current outline)" onClick={onNewTemplate}>
            <FilePlus size={14} aria-hidden="true" />+ New Template
          </ActionButton>
        )}
        {onGenerateSceneSummaries && sceneSummariesEstimate}
        {onGenerateSceneSummaries && (
          <ActionButton
            title="Split chapter by --- and generate a summary for each scene"
            onClick={onGenerateSceneSummaries}
            disabled={autoSplitRunning}
          >
            <Sparkles size={14} aria-hidden="true" />
            {autoSplitRunning ? 'Generating...' : 'Generate Scene Summaries'}
          </ActionButton>
        )}
        {onReaderMode && (
          <ActionButton title="Read the full manuscript in Reader Mode" onClick={onReaderMode}>
            <BookOpen size={14} aria-hidden="true" />
            Reader Mode
          </ActionButton>
        )}
        <select
          className="h-7 rounded border border-[var(--color-border)] bg-[var(--color-bg-surface)] px-1 text-xs text-[var(--color-text-primary)]"
          title="Change the editor font (display only -- not saved in the document)"
          aria-label="Editor font"
          value={currentFont}
          style={{ fontFamily: currentFont }}
          onChange={(event) => onFontChange(event.target.value)}
        >
          {editorFonts.map((font) => (
            <option key={font.value} value={font.value} style={{ fontFamily: font.value }}>
              {font.label}
            </option>
          ))}
        </select>
      </div>
    </div>
  );
}
