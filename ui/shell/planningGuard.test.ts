import { describe, expect, it, vi } from 'vitest';
import { createStore } from '../api/store';
import { LEAVE_PLANNING_QUESTION, withPlanningGuard } from './planningGuard';
import { createWorkspaceStore, initialWorkspaceState, type WorkspaceState } from './workspaceState';

const project = { root_path: '/books/tide', title: 'Tide' };

function guarded(state: Partial<WorkspaceState>, { dirty = false, answer = true } = {}) {
  const confirm = vi.fn(() => answer);
  const formDirty = createStore(dirty);
  const store = withPlanningGuard(createWorkspaceStore({ ...initialWorkspaceState, project, ...state }), formDirty, confirm);
  return { store, confirm, formDirty };
}

describe('the planning form in the workspace', () => {
  it.each([
    ['another view', { view: 'pipeline' as const }],
    ['a chapter', { view: 'editor' as const, openChapter: { filename: '01.md', title: 'One', path: '' } }],
    ['the raw note', { view: 'notes' as const }],
    ['the home screen', { project: null }],
    ['another project', { project: { root_path: '/books/other', title: 'Other' }, view: 'editor' as const }],
  ])('leaving it for %s with unsaved form edits asks; Cancel stays, OK leaves', (_, patch) => {
    const stay = guarded({ view: 'outline_planner' }, { dirty: true, answer: false });
    stay.store.update(patch);
    expect(stay.confirm).toHaveBeenCalledWith(LEAVE_PLANNING_QUESTION);
    expect(stay.store.get().view).toBe('outline_planner');
    expect(stay.store.get().project).toBe(project);
    expect(stay.formDirty.get()).toBe(true);

    const leave = guarded({ view: 'outline_planner' }, { dirty: true, answer: true });
    leave.store.update(() => patch);
    expect(leave.store.get()).toMatchObject(patch);
    expect(leave.formDirty.get()).toBe(false);
  });

  it('does not ask without form edits, outside the form, or for the same project record', () => {
    const clean = guarded({ view: 'outline_planner', unsaved: true });
    clean.store.update({ view: 'editor' });
    expect(clean.confirm).not.toHaveBeenCalled();
    expect(clean.store.get()).toMatchObject({ view: 'editor', unsaved: true });

    const elsewhere = guarded({ view: 'editor' }, { dirty: true });
    elsewhere.store.update({ view: 'pipeline' });
    expect(elsewhere.confirm).not.toHaveBeenCalled();

    const renamed = guarded({ view: 'outline_planner' }, { dirty: true, answer: false });
    renamed.store.update({ project: { ...project, title: 'Tide, revised' } });
    renamed.store.update({ error: 'x' });
    expect(renamed.confirm).not.toHaveBeenCalled();
    expect(renamed.store.get().project?.title).toBe('Tide, revised');
  });

  it("entering it keeps a chapter's draft but asks to discard unsaved raw edits of the outline", () => {
    const chapterDraft = { kind: 'chapter' as const, filename: '01.md', title: 'One', text: 'draft' };
    const keep = guarded({ view: 'pipeline', unsaved: true, draft: chapterDraft });
    keep.store.update({ view: 'outline_planner' });
    expect(keep.confirm).not.toHaveBeenCalled();
    expect(keep.store.get()).toMatchObject({ view: 'outline_planner', unsaved: true, draft: chapterDraft });

    const rawOutline = { view: 'notes' as const, unsaved: true, openNote: { filename: 'outline.md', title: 'Outline' } };
    const stay = guarded(rawOutline, { answer: false });
    stay.store.update({ view: 'outline_planner' });
    expect(stay.confirm).toHaveBeenCalledWith('"Outline" has unsaved changes. Discard them?');
    expect(stay.store.get()).toMatchObject({ view: 'notes', unsaved: true });

    const discard = guarded(rawOutline, { answer: true });
    discard.store.update({ view: 'outline_planner' });
    expect(discard.store.get()).toMatchObject({ view: 'outline_planner', unsaved: false, draft: null });
  });
});
