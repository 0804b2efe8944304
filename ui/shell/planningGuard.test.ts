import { describe, expect, it, vi } from 'vitest';
import { LEAVE_PLANNING_QUESTION, withPlanningGuard } from './planningGuard';
import { createWorkspaceStore, initialWorkspaceState, type WorkspaceState } from './workspaceState';

const project = { root_path: '/books/tide', title: 'Tide' };

function guarded(state: Partial<WorkspaceState>, answer: boolean) {
  const confirm = vi.fn(() => answer);
  const store = withPlanningGuard(createWorkspaceStore({ ...initialWorkspaceState, project, ...state }), confirm);
  return { store, confirm };
}

describe('leaving the planning form', () => {
  it.each([
    ['another view', { view: 'pipeline' as const }],
    ['a chapter', { view: 'editor' as const, openChapter: { filename: '01.md', title: 'One', path: '' } }],
    ['the raw note', { view: 'notes' as const }],
    ['the home screen', { project: null }],
    ['another project', { project: { root_path: '/books/other', title: 'Other' }, view: 'editor' as const }],
  ])('to %s with unsaved edits asks; Cancel stays, OK leaves with the flag off', (_, patch) => {
    const stay = guarded({ view: 'outline_planner', unsaved: true }, false);
    stay.store.update(patch);
    expect(stay.confirm).toHaveBeenCalledWith(LEAVE_PLANNING_QUESTION);
    expect(stay.store.get().view).toBe('outline_planner');
    expect(stay.store.get().unsaved).toBe(true);
    expect(stay.store.get().project).toBe(project);

    const leave = guarded({ view: 'outline_planner', unsaved: true }, true);
    leave.store.update(() => patch);
    expect(leave.store.get()).toMatchObject({ ...patch, unsaved: false });
  });

  it('does not ask without unsaved edits, outside the planning view, or for the same project record', () => {
    const clean = guarded({ view: 'outline_planner', unsaved: false }, false);
    clean.store.update({ view: 'editor' });
    expect(clean.confirm).not.toHaveBeenCalled();
    expect(clean.store.get().view).toBe('editor');

    const elsewhere = guarded({ view: 'editor', unsaved: true }, false);
    elsewhere.store.update({ view: 'pipeline' });
    expect(elsewhere.confirm).not.toHaveBeenCalled();

    const renamed = guarded({ view: 'outline_planner', unsaved: true }, false);
    renamed.store.update({ project: { ...project, title: 'Tide, revised' } });
    renamed.store.update({ unsaved: true, error: 'x' });
    expect(renamed.confirm).not.toHaveBeenCalled();
    expect(renamed.store.get().project?.title).toBe('Tide, revised');
  });

  it('entering the planning view starts without the unsaved flag of the document left behind', () => {
    const { store } = guarded({ view: 'editor', unsaved: true }, false);
    store.update({ view: 'outline_planner' });
    expect(store.get().unsaved).toBe(false);
  });
});
