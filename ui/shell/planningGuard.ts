/**
 * The planning form edits notes/outline.md beside the workspace's own documents, with an unsaved
 * flag of its own (`dirty`). Every change of the workspace passes here first:
 * - leaving the `outline_planner` view (another view, another project, the home screen) with
 *   unsaved form edits asks; "Cancel" drops the change that would have left, so the form stays;
 * - entering it while the outline note has unsaved raw edits asks to discard them, so the form
 *   and the raw note never hold two different texts of the same file.
 */
import type { Store } from '../api/store';
import { discardQuestion } from './documentActions';
import { unsavedDocument, type WorkspaceState, type WorkspaceStore } from './workspaceState';
import { outlineNote } from './workspaceTypes';

export const LEAVE_PLANNING_QUESTION = 'You have unsaved changes to the outline. Leave the planning form and discard them?';

type Patch = Partial<WorkspaceState>;

function leavesPlanning(state: WorkspaceState, patch: Patch): boolean {
  if (state.view !== 'outline_planner') return false;
  const otherView = patch.view !== undefined && patch.view !== 'outline_planner';
  const otherProject = 'project' in patch && patch.project?.root_path !== state.project?.root_path;
  return otherView || otherProject;
}

const entersPlanning = (state: WorkspaceState, patch: Patch) => patch.view === 'outline_planner' && state.view !== 'outline_planner';

/** `store` with the planning form's questions in front of every update. */
export function withPlanningGuard(
  store: WorkspaceStore,
  dirty: Store<boolean>,
  confirm = (question: string) => window.confirm(question),
): WorkspaceStore {
  return {
    ...store,
    update(change) {
      const state = store.get();
      let patch = typeof change === 'function' ? change(state) : change;
      if (leavesPlanning(state, patch)) {
        if (dirty.get() && !confirm(LEAVE_PLANNING_QUESTION)) return;
        dirty.set(false);
      } else if (entersPlanning(state, patch)) {
        const pending = unsavedDocument(state);
        if (pending?.kind === 'note' && pending.filename === outlineNote.filename) {
          if (!confirm(discardQuestion(pending.title))) return;
          patch = { ...patch, unsaved: false, draft: null };
        }
        dirty.set(false);
      }
      store.update(patch);
    },
  };
}
