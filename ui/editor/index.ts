/** The editor's public surface: the one text-editing control, its live handle, the toolbar and the preview. */
export { MarkdownEditor, type MarkdownEditorProps } from './MarkdownEditor';
export type { EditorHandle } from './EditorHandle';
export type { EditChange, SelectionInfo, TextEdit } from './textDocument';
export { EditorToolbar, type EditorToolbarProps } from './EditorToolbar';
export { editorFonts } from './editorFonts';
export { MarkdownPreview } from './MarkdownPreview';
export { renderBookMarkdown, renderDocumentMarkdown, renderMarkdown } from './markdownRender';
export { ISSUE_CLICK_EVENT, type AdvisorIssue, type IssueClickDetail, type LocatedIssue, type PassCategory } from './issueMarks';
