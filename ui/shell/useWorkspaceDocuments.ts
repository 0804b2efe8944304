/** The workspace's store and operations, created once per workspace. */
import { useState } from 'react';
import { useStore } from '../api/store';
import { withPlanningGuard } from './planningGuard';
import { createWorkspaceActions } from './workspaceActions';
import { createWorkspaceStore } from './workspaceState';

export function useWorkspaceDocuments() {
  const [store] = useState(() => withPlanningGuard(createWorkspaceStore()));
  const [actions] = useState(() => createWorkspaceActions(store));
  const state = useStore(store);
  return { store, state, actions };
}
