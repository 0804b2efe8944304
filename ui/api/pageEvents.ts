/** The one custom page event: a click on an issue mark, raised by the editor, heard by the workspace. */
export const ISSUE_CLICK_EVENT = 'tessaly:issue-click';

/** The detail of the `tessaly:issue-click` event: the issues to show. */
export interface IssueClickDetail {
  issueIds: string[];
}
