import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { allUnsavedTexts, discardAllUnsaved, recordDraftText, saveAllUnsaved } from '../kit/unsavedWork';
import { ProfileEditor } from './ProfileEditor';
import { profileBackend, project, record } from './profileTestKit';
import { profileFromDraft, type RecoveredProfile } from './useUnsavedProfile';

const ports = { confirm: () => true, chooseFile: async () => null };
const mara = record('character', 'Mara', (r) => (r.role = 'smuggler'));

function show(recovered: RecoveredProfile | null = null, onRecoveredTaken = vi.fn()) {
  render(
    <ProfileEditor project={project} initialType="character" onBack={vi.fn()} ports={ports} recovered={recovered} onRecoveredTaken={onRecoveredTaken} />,
  );
  return onRecoveredTaken;
}

const nameBox = () => screen.getByRole('textbox', { name: 'Name' }) as HTMLInputElement;

async function openMara() {
  fireEvent.click(await screen.findByRole('button', { name: /^Mara/ }));
  await screen.findByRole('heading', { level: 1, name: 'Mara' });
}

describe('an unsaved profile', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('is reported with its file and whole record until it is saved', async () => {
    const sent = profileBackend([mara]);
    show();
    await openMara();
    expect(allUnsavedTexts()).toEqual([]);
    fireEvent.change(nameBox(), { target: { value: 'Mara Vell' } });
    const [unsaved] = allUnsavedTexts();
    expect(unsaved).toMatchObject({ root: project.root_path, relpath: 'profiles/character/mara.md', title: 'Mara Vell' });
    expect(profileFromDraft(unsaved.text ?? '', mara)).toEqual({ ...mara, name: 'Mara Vell' });

    expect(await saveAllUnsaved()).toBe(true);
    expect(sent.filter((request) => request.path === '/api/profiles/save')).toHaveLength(1);
    expect(allUnsavedTexts()).toEqual([]);
  });

  it('is dropped by "Don\'t Save", and no longer reported once the editor is gone', async () => {
    profileBackend([mara]);
    show();
    await openMara();
    fireEvent.change(nameBox(), { target: { value: 'Mara Vell' } });
    discardAllUnsaved();
    expect(allUnsavedTexts()).toEqual([]);
    fireEvent.change(nameBox(), { target: { value: 'Mara V.' } });
    expect(allUnsavedTexts()).toHaveLength(1);
    cleanup();
    expect(allUnsavedTexts()).toEqual([]);
  });

  it('recovered from the journal, opens with the recovered text, unsaved', async () => {
    profileBackend([mara]);
    const recovered = { type: 'character', filename: 'mara.md', text: recordDraftText({ ...mara, role: 'harbour pilot' }) };
    const taken = show(recovered);
    await waitFor(() => expect((screen.getByRole('textbox', { name: 'Role' }) as HTMLInputElement).value).toBe('harbour pilot'));
    expect(taken).toHaveBeenCalledOnce();
    expect(screen.getByText('Unsaved')).toBeTruthy();
    expect(allUnsavedTexts().map((item) => item.relpath)).toEqual(['profiles/character/mara.md']);
  });

  it('reads back only a whole record of the same file', () => {
    const text = recordDraftText(mara);
    expect(profileFromDraft(text, mara)).toEqual(mara);
    for (const [what, bad, where] of [
      ['another file', text, { type: 'character', filename: 'bren.md' }],
      ['another type', text, { type: 'location', filename: 'mara.md' }],
      ['not JSON', '{"name": "Mara"', mara],
      ['a list', '[]', mara],
      ['no sections', JSON.stringify({ ...mara, sections: null }), mara],
    ] as const) {
      expect(profileFromDraft(bad, where), what).toBeNull();
    }
  });

  it('reads the same whatever order its members came in', () => {
    expect(recordDraftText({ b: 1, a: { d: [2, { f: 3, e: 4 }], c: null } })).toBe(recordDraftText({ a: { c: null, d: [2, { e: 4, f: 3 }] }, b: 1 }));
  });
});
