/** The workspace's store and operations, created once per workspace. */
import { useState } from 'react';
import { createStore, useStore } from '../api/store';
import { withPlanningGuard } from './planningGuard';
import { createWorkspaceActions } from './workspaceActions';
import { createWorkspaceStore } from './workspaceState';

export function useWorkspaceDocuments() {
  // The planning form's unsaved flag; the guard asks before a change would drop its edits.
  const [planningDirty] = useState(() => createStore(false));
  const [store] = useState(() => withPlanningGuard(createWorkspaceStore(), planningDirty));
  const [actions] = useState(() => createWorkspaceActions(store));
  const state = useStore(store);
  return { store, state, actions, planningDirty };
}
