import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { requestsTo, status, type SentRequest } from '../api/testBackend';
import type { ProfileRecord } from './profileRecord';
import { ProfileEditor } from './ProfileEditor';
import { profileBackend, project, record } from './profileTestKit';

function show(initialType = 'character', confirm = vi.fn(() => true)) {
  const onBack = vi.fn();
  const ports = { confirm, chooseFile: vi.fn(async () => null) };
  render(<ProfileEditor project={project} initialType={initialType} onBack={onBack} ports={ports} />);
  return { onBack, confirm, ports };
}

const textbox = (name: string) => screen.getByRole('textbox', { name }) as HTMLInputElement;
const openProfile = async (name: string) => {
  fireEvent.click(await screen.findByRole('button', { name: new RegExp(`^${name}`) }));
  await screen.findByRole('heading', { level: 1, name });
};
const listNames = () =>
  within(screen.getByRole('list', { name: /list$/ }))
    .getAllByRole('listitem')
    .map((item) => item.querySelector('span')?.textContent);

describe('ProfileEditor', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('names an empty type and heads its new-profile form with the singular name', async () => {
    profileBackend([]);
    show('lore');
    expect(await screen.findByText('No lore yet. Click New to create one.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'New' }));
    expect(screen.getByRole('heading', { name: 'New Lore' })).toBeTruthy();
    expect(screen.getByPlaceholderText('e.g. Northwatch Harbor')).toBeTruthy();
    expect(screen.queryByText('Role (optional)')).toBeNull();
  });

  it('creates a location with an empty role even after a role was typed for a character', async () => {
    const sent = profileBackend([]);
    show();
    await screen.findByText('No characters yet. Click New to create one.');
    fireEvent.click(screen.getByRole('button', { name: 'New' }));
    fireEvent.change(screen.getByPlaceholderText('e.g. protagonist, mentor, antagonist'), { target: { value: 'mentor' } });
    fireEvent.click(screen.getByRole('button', { name: 'Locations' }));
    await screen.findByText('No locations yet. Click New to create one.');
    fireEvent.change(screen.getByPlaceholderText('e.g. Northwatch Harbor'), { target: { value: '  Northwatch Harbor ' } });
    fireEvent.keyDown(screen.getByPlaceholderText('e.g. Northwatch Harbor'), { key: 'Enter' });
    await screen.findByRole('heading', { level: 1, name: 'Northwatch Harbor' });
    expect(requestsTo(sent, 'POST /api/profiles/create')[0].body).toEqual({
      folder_path: project.root_path,
      type: 'location',
      name: 'Northwatch Harbor',
      role: '',
    });
    expect(screen.queryByRole('region', { name: 'New profile' })).toBeNull();
  });

  it('moves a renamed profile to its place in the list, letter case ignored', async () => {
    profileBackend([record('character', 'Aldo'), record('character', 'bren'), record('character', 'Cara')]);
    show();
    await openProfile('Aldo');
    fireEvent.change(textbox('Name'), { target: { value: 'Zed' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(listNames()).toEqual(['bren', 'Cara', 'Zed']));
    expect(screen.getByText('Saved')).toBeTruthy();
  });

  it('keeps chapter order after a summary is saved, and shows what a summary cannot keep read-only', async () => {
    const chapters = ['Where It Ends', 'A Beginning', 'Middle'].map((name, n) =>
      record('chapter_summary', name, (r) => (r.filename = `0${n + 1}-c.md`)),
    );
    profileBackend(chapters);
    show('chapter_summary');
    await openProfile('A Beginning');
    for (const field of ['Name', 'Role', 'Tags (comma-separated)']) expect(textbox(field).readOnly).toBe(true);
    expect((screen.getByRole('combobox', { name: 'Status' }) as HTMLSelectElement).disabled).toBe(true);
    fireEvent.change(screen.getAllByRole('textbox', { name: /Chapter Overview/ })[0], { target: { value: 'It starts.' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByText('Saved');
    expect(listNames()).toEqual(['Where It Ends', 'A Beginning', 'Middle']);
  });

  it('keeps the tags text as typed while splitting it into tags', async () => {
    const sent = profileBackend([record('character', 'Kael')]);
    show();
    await openProfile('Kael');
    const tags = textbox('Tags (comma-separated)');
    let typed = '';
    for (const char of 'brave, loyal') {
      typed += char;
      fireEvent.change(tags, { target: { value: typed } });
      expect(tags.value).toBe(typed);
    }
    expect(tags.value).toBe('brave, loyal');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(requestsTo(sent, 'POST /api/profiles/save')).toHaveLength(1));
    expect(requestsTo(sent, 'POST /api/profiles/save')[0].body.profile.tags).toEqual(['brave', 'loyal']);
  });

  it('rates a bloated description, and shows only the count once the trait is hidden', async () => {
    const words = Array.from({ length: 151 }, (_, i) => `w${i}`).join(' ');
    profileBackend([
      record('character', 'Kael', (r) => (r.sections.physical_traits.trait_blocks = [{ id: 'a', trait: 'Build', description: words, importance: 'background' }])),
    ]);
    show();
    await openProfile('Kael');
    expect(screen.getByText('Too Bloated! (151)')).toBeTruthy();
    const meter = screen.getByRole('meter', { name: 'Description length' });
    expect(Number(meter.getAttribute('aria-valuenow'))).toBeCloseTo((151 / 195) * 100, 0);
    expect(screen.getByRole('button', { name: 'Trim' })).toBeTruthy();
    fireEvent.change(screen.getByRole('combobox', { name: 'Importance' }), { target: { value: 'hidden' } });
    expect(screen.getByText('151 words (writer-only)')).toBeTruthy();
    expect(screen.queryByRole('meter')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Trim' })).toBeNull();
  });

  it('Ctrl+S saves only unsaved edits, and never lets the browser save the page', async () => {
    const sent = profileBackend([record('character', 'Kael')]);
    show();
    await openProfile('Kael');
    const first = new KeyboardEvent('keydown', { key: 's', ctrlKey: true, cancelable: true });
    act(() => void window.dispatchEvent(first));
    expect(first.defaultPrevented).toBe(true);
    expect(requestsTo(sent, 'POST /api/profiles/save')).toHaveLength(0);
    fireEvent.change(textbox('Role'), { target: { value: 'soldier' } });
    act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'S', ctrlKey: true })));
    await waitFor(() => expect(requestsTo(sent, 'POST /api/profiles/save')).toHaveLength(1));
  });

  it('opened on scene summaries: no type highlighted, no import, its own sections and panel', async () => {
    const scene = record('scene_summary', 'The Theft', (r) => (r.filename = '02-map/01.md'));
    const sent = profileBackend([scene]);
    show('scene_summary');
    expect(await screen.findByRole('heading', { name: 'Scene Summaries' })).toBeTruthy();
    for (const type of ['Characters', 'Relationships', 'Locations', 'Lore'])
      expect(screen.getByRole('button', { name: type }).getAttribute('aria-pressed')).toBe('false');
    expect(screen.queryByRole('button', { name: 'Import' })).toBeNull();
    await openProfile('The Theft');
    expect(within(screen.getByRole('main')).getAllByRole('heading', { level: 2 }).map((h) => h.textContent)).toEqual([
      'Scene Overview',
      'Characters Present',
      'Setting',
      'Notes',
      'Scene Summary',
    ]);
    expect(screen.queryByRole('button', { name: 'Writing tips for this section' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Audit Importance Levels' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'New' }));
    expect(screen.getByRole('heading', { name: 'New Scene Summary' })).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText('e.g. Northwatch Harbor'), { target: { value: 'Escape' } });
    fireEvent.click(screen.getByRole('button', { name: 'Create' }));
    await waitFor(() => expect(requestsTo(sent, 'POST /api/profiles/create')[0]?.body.type).toBe('scene_summary'));
  });

  it('deletes the open profile after the question, and changes nothing when declined', async () => {
    const sent = profileBackend([record('character', 'Kael')]);
    const confirm = vi.fn(() => false);
    show('character', confirm);
    await openProfile('Kael');
    fireEvent.change(textbox('Role'), { target: { value: 'edited' } });
    fireEvent.click(screen.getByRole('button', { name: 'Delete Kael' }));
    expect(confirm).toHaveBeenCalledWith('Delete "Kael"? This removes the profile file from disk and cannot be undone.');
    expect(requestsTo(sent, 'DELETE /api/profiles/profile')).toHaveLength(0);
    expect(textbox('Role').value).toBe('edited');

    confirm.mockReturnValue(true);
    fireEvent.click(screen.getByRole('button', { name: 'Delete Kael' }));
    await screen.findByText('Select a profile from the left panel, or create a new one.');
    expect(screen.getByText('No characters yet. Click New to create one.')).toBeTruthy();
  });

  it('asks before unsaved edits would be dropped, and keeps them when the author says no', async () => {
    const sent = profileBackend([record('character', 'Kael'), record('character', 'Sera')]);
    const confirm = vi.fn(() => false);
    const { onBack } = show('character', confirm);
    await openProfile('Kael');
    fireEvent.change(textbox('Overview'), { target: { value: 'Plans ahead.' } });
    const loads = requestsTo(sent, 'GET /api/profiles/profile').length;

    fireEvent.click(screen.getByRole('button', { name: /^Sera/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Lore' }));
    fireEvent.click(screen.getByRole('button', { name: 'Back to Writing' }));
    expect(confirm).toHaveBeenCalledTimes(3);
    expect(confirm).toHaveBeenLastCalledWith('"Kael" has unsaved changes. Discard them?');
    expect(onBack).not.toHaveBeenCalled();
    expect(requestsTo(sent, 'GET /api/profiles/profile')).toHaveLength(loads);
    expect(textbox('Overview').value).toBe('Plans ahead.');
    expect(screen.getByText('Unsaved')).toBeTruthy();

    confirm.mockReturnValue(true);
    fireEvent.click(screen.getByRole('button', { name: 'Back to Writing' }));
    expect(onBack).toHaveBeenCalledTimes(1);
  });

  it('shows load and save failures in the banner and keeps the edits', async () => {
    profileBackend([record('character', 'Kael')], {
      'POST /api/profiles/save': { __status: 500, body: '<html>' },
    });
    show();
    await openProfile('Kael');
    fireEvent.change(textbox('Role'), { target: { value: 'soldier' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('Error: Save failed.')).toBeTruthy();
    expect(textbox('Role').value).toBe('soldier');
    expect(screen.getByText('Unsaved')).toBeTruthy();
  });

  describe('saves based on the version the author opened', { timeout: 20_000 }, () => {
    /** One character file "on disk" that the backend versions, renames and refuses as it does. */
    function oneFile() {
      let file: ProfileRecord = { ...record('character', 'Kael'), version: 'v1' };
      let saves = 0;
      const sent = profileBackend([file], {
        'GET /api/profiles/list': () => [{ filename: file.filename, name: file.name, role: file.role, type: 'character', status: 'active' }],
        'GET /api/profiles/profile': (req: SentRequest) => (req.query.filename === file.filename ? file : status(404, { detail: 'No such profile.' })),
        'POST /api/profiles/save': (req: SentRequest) => {
          if (req.body.base_version && req.body.base_version !== file.version)
            return status(409, { detail: 'changed', content: `role: ${file.role}`, version: file.version, mine: `role: ${req.body.profile.role}` });
          file = { ...req.body.profile, filename: `${req.body.profile.name.toLowerCase()}.md`, version: `v-saved-${++saves}` };
          return file;
        },
        'POST /api/ai/profile-chat': { reply: 'He keeps his word.' },
      });
      const changeOnDisk = (role: string) => (file = { ...file, role, version: 'v-theirs' });
      return { sent, changeOnDisk, saves: () => requestsTo(sent, 'POST /api/profiles/save').map((r) => r.body) };
    }

    async function editAfterAChangeOnDisk() {
      const disk = oneFile();
      show();
      await openProfile('Kael');
      disk.changeOnDisk('spy');
      fireEvent.change(textbox('Role'), { target: { value: 'soldier' } });
      fireEvent.click(screen.getByRole('button', { name: 'Save' }));
      const dialog = await screen.findByRole('dialog', { name: 'Changed on disk' });
      return { disk, dialog };
    }

    it('a refused save asks, keeps the edits, and "Keep mine" saves over the version now on disk', async () => {
      const { disk, dialog } = await editAfterAChangeOnDisk();
      expect(within(dialog).getByText('"Kael" was changed on disk by another program. Your text was not saved.')).toBeTruthy();
      expect(disk.saves()[0]).toMatchObject({ filename: 'kael.md', base_version: 'v1' });
      expect(screen.getByText('Unsaved')).toBeTruthy();

      fireEvent.click(within(dialog).getByRole('button', { name: 'Compare' }));
      expect(dialog.textContent).toContain('spy');
      expect(dialog.textContent).toContain('soldier');

      fireEvent.click(within(dialog).getByRole('button', { name: 'Keep mine' }));
      await screen.findByText('Saved');
      expect(screen.queryByRole('dialog', { name: 'Changed on disk' })).toBeNull();
      expect(disk.saves()[1]).toMatchObject({ base_version: 'v-theirs', profile: { role: 'soldier' } });
      expect(textbox('Role').value).toBe('soldier');
    });

    it('"Reload from disk" shows the file as it is now; "Decide later" keeps the edits unsaved', async () => {
      const { dialog } = await editAfterAChangeOnDisk();
      fireEvent.click(within(dialog).getByRole('button', { name: /Decide later/ }));
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(textbox('Role').value).toBe('soldier');
      expect(screen.getByText('Unsaved')).toBeTruthy();

      fireEvent.click(screen.getByRole('button', { name: 'Save' }));
      const again = await screen.findByRole('dialog', { name: 'Changed on disk' });
      fireEvent.click(within(again).getByRole('button', { name: 'Reload from disk' }));
      await waitFor(() => expect(textbox('Role').value).toBe('spy'));
      expect(screen.getByText('Saved')).toBeTruthy();
      expect(screen.queryByRole('dialog')).toBeNull();
    });

    it('follows a save that moved the file to the new name, keeps its chat, and bases the next save on it', async () => {
      const disk = oneFile();
      show();
      await openProfile('Kael');
      const message = screen.getByLabelText('Message to the Profile Chat');
      fireEvent.change(message, { target: { value: 'Is he honest?' } });
      fireEvent.keyDown(message, { key: 'Enter' });
      await screen.findByText('He keeps his word.');
      fireEvent.change(textbox('Name'), { target: { value: 'Sera' } });
      fireEvent.click(screen.getByRole('button', { name: 'Save' }));
      await screen.findByRole('heading', { level: 1, name: 'Sera' });
      await screen.findByText('Saved');
      expect(screen.getByRole('button', { name: /^Sera/ }).getAttribute('title')).toBe('sera.md');
      expect(screen.getByText('He keeps his word.')).toBeTruthy(); // the same profile: the conversation stays

      fireEvent.change(textbox('Role'), { target: { value: 'scout' } });
      fireEvent.click(screen.getByRole('button', { name: 'Save' }));
      await screen.findByText('Saved');
      expect(disk.saves()[1]).toMatchObject({ filename: 'sera.md', base_version: 'v-saved-1', profile: { role: 'scout' } });
      expect(screen.queryByRole('dialog')).toBeNull();
    });
  });
});
