/**
 * The planning form keeps its edits in the workspace's unsaved flag. Leaving the `outline_planner`
 * view (another view, another project, the home screen) with unsaved form edits asks first; "Cancel"
 * drops the change that would have left, so the form and its edits stay. Entering the view starts
 * with the flag off: the form is loaded afresh.
 */
import type { WorkspaceState, WorkspaceStore } from './workspaceState';

export const LEAVE_PLANNING_QUESTION = 'You have unsaved changes to the outline. Leave the planning form and discard them?';

type Patch = Partial<WorkspaceState>;

function leavesPlanning(state: WorkspaceState, patch: Patch): boolean {
  if (state.view !== 'outline_planner') return false;
  const otherView = patch.view !== undefined && patch.view !== 'outline_planner';
  const otherProject = 'project' in patch && patch.project?.root_path !== state.project?.root_path;
  return otherView || otherProject;
}

/** `store` with the planning form's leave question in front of every update. */
export function withPlanningGuard(store: WorkspaceStore, confirm = (question: string) => window.confirm(question)): WorkspaceStore {
  return {
    ...store,
    update(change) {
      const state = store.get();
      let patch = typeof change === 'function' ? change(state) : change;
      if (leavesPlanning(state, patch)) {
        if (state.unsaved && !confirm(LEAVE_PLANNING_QUESTION)) return;
        patch = { unsaved: false, ...patch };
      } else if (patch.view === 'outline_planner' && state.view !== 'outline_planner') {
        patch = { ...patch, unsaved: false };
      }
      store.update(patch);
    },
  };
}
