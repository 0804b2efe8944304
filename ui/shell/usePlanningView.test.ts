// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { createStore } from '../api/store';
import { usePlanningView } from './usePlanningView';
import { createWorkspaceStore, initialWorkspaceState } from './workspaceState';
import type { WorkspaceActions } from './workspaceActions';

function setUp(view: 'editor' | 'outline_planner' | 'notes') {
  const openNote = { filename: 'outline.md', title: 'Outline' };
  const store = createWorkspaceStore({ ...initialWorkspaceState, view, openNote });
  const actions = { saveOpenDocument: vi.fn(async () => true) } as unknown as WorkspaceActions;
  const dirty = createStore(true);
  const hook = renderHook(() => usePlanningView(store, actions, dirty));
  return { store, actions, hook, dirty };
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

  it('Ctrl+S in the form before it registered, or in a view without a document, writes nothing', async () => {
    const { store, actions, hook } = setUp('outline_planner');
    act(() => hook.result.current.registerSave(null));
    expect(await hook.result.current.saveShown()).toBe(false);
    store.update({ view: 'pipeline' });
    expect(await hook.result.current.saveShown()).toBe(false);
    expect(actions.saveOpenDocument).not.toHaveBeenCalled();
  });

  it('a shown form whose outline changed on disk loads afresh; other files or views change nothing', () => {
    const { store, hook, dirty } = setUp('outline_planner');
    const first = hook.result.current.formKey;
    let reloaded = false;
    act(() => void (reloaded = hook.result.current.filesChanged(['manuscript/01.md'])));
    expect(reloaded).toBe(false);
    act(() => void (reloaded = hook.result.current.filesChanged(['notes/outline.md'])));
    expect(reloaded).toBe(true);
    expect(hook.result.current.formKey).not.toBe(first);
    expect(dirty.get()).toBe(false);
    store.update({ view: 'notes' });
    act(() => void (reloaded = hook.result.current.filesChanged(['notes/outline.md'])));
    expect(reloaded).toBe(false);
  });
});
