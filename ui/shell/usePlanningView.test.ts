import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { usePlanningView } from './usePlanningView';
import { createWorkspaceStore, initialWorkspaceState } from './workspaceState';
import type { WorkspaceActions } from './workspaceActions';

function setUp(view: 'editor' | 'outline_planner' | 'notes') {
  const store = createWorkspaceStore({ ...initialWorkspaceState, view });
  const actions = { saveOpenDocument: vi.fn(async () => true), setUnsaved: vi.fn() } as unknown as WorkspaceActions;
  const hook = renderHook(() => usePlanningView(store, actions));
  return { store, actions, hook };
}

describe('the planning view in the workspace', () => {
  it('Ctrl+S reaches the planning form while it is shown and the open document otherwise', async () => {
    const { store, actions, hook } = setUp('outline_planner');
    const formSave = vi.fn(async () => true);
    act(() => hook.result.current.registerSave(formSave));
    await hook.result.current.saveShown();
    expect(formSave).toHaveBeenCalledTimes(1);
    expect(actions.saveOpenDocument).not.toHaveBeenCalled();

    store.update({ view: 'notes' });
    await hook.result.current.saveShown();
    expect(actions.saveOpenDocument).toHaveBeenCalledTimes(1);
    expect(formSave).toHaveBeenCalledTimes(1);
  });

  it('without a registered form the open document is saved', async () => {
    const { actions, hook } = setUp('outline_planner');
    act(() => hook.result.current.registerSave(null));
    await hook.result.current.saveShown();
    expect(actions.saveOpenDocument).toHaveBeenCalledTimes(1);
  });

  it('a shown form whose outline changed on disk loads afresh; other files or views change nothing', () => {
    const { store, actions, hook } = setUp('outline_planner');
    const first = hook.result.current.formKey;
    let reloaded = false;
    act(() => void (reloaded = hook.result.current.filesChanged(['manuscript/01.md'])));
    expect(reloaded).toBe(false);
    act(() => void (reloaded = hook.result.current.filesChanged(['notes/outline.md'])));
    expect(reloaded).toBe(true);
    expect(hook.result.current.formKey).not.toBe(first);
    expect(actions.setUnsaved).toHaveBeenCalledWith(false);
    store.update({ view: 'notes' });
    act(() => void (reloaded = hook.result.current.filesChanged(['notes/outline.md'])));
    expect(reloaded).toBe(false);
  });
});
