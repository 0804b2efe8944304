import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ContextChip } from '../api/records';
import { requestsTo, status, stubBackend, type Routes, type SentRequest } from '../api/testBackend';
import { ContextPicker, type ContextPickerProps } from './ContextPicker';

const section = (content = '', trait_blocks: unknown[] = []) => ({ content, trait_blocks, ai_summary: '' });

const kael = {
  filename: 'kael.md',
  type: 'character',
  name: 'Kael',
  role: 'mentor',
  status: 'active',
  tags: [],
  full_ai_summary: 'A patient mentor.',
  sections: {
    overview: section('Kael raised Mara.'),
    personality_traits: section('', [{ id: 'a', trait: 'Patient', description: 'waits', importance: 'core' }]),
    notes: section('Avoid hugs.'),
  },
};

const harbour = {
  filename: 'harbour.md',
  type: 'location',
  name: 'Harbour',
  role: '',
  status: 'active',
  tags: [],
  full_ai_summary: '',
  sections: { overview: section('Salt and tar.'), physical_description: section('Long piers.') },
};

function open(routes: Routes, props: Partial<ContextPickerProps> = {}) {
  const sent = stubBackend({
    'GET /api/profiles/list': (request: SentRequest) =>
      request.query.type === 'character'
        ? request.query.folder_path === '/series'
          ? [{ filename: 'kael.md', name: 'Kael' }, { filename: 'ona.md', name: 'Ona' }]
          : [{ filename: 'kael.md', name: 'Kael' }, { filename: 'mara.md', name: 'Mara' }]
        : request.query.type === 'location'
          ? [{ filename: 'harbour.md', name: 'Harbour' }]
          : [],
    'GET /api/profiles/profile': (request: SentRequest) => (request.query.filename === 'harbour.md' ? harbour : { ...kael, name: request.query.filename === 'mara.md' ? 'Mara' : 'Kael' }),
    ...routes,
  });
  const onAdd = vi.fn();
  const onClose = vi.fn();
  render(
    <ContextPicker
      rootPath="/book"
      seriesPath=""
      currentChapterFilename="02-two.md"
      existingChips={[]}
      onAdd={onAdd}
      onClose={onClose}
      {...props}
    />,
  );
  return { sent, onAdd, onClose };
}

/** An entry of the list under the tabs (suggestions above it may share its name). */
const entry = (name: string) => within(screen.getByRole('tabpanel')).findByRole('button', { name });

const added = (onAdd: ReturnType<typeof vi.fn>): ContextChip => onAdd.mock.calls[0][0];

describe('ContextPicker', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('configures a character with the attach default and a running estimate, then attaches it', async () => {
    const { onAdd } = open({});
    fireEvent.click(await entry('Mara'));
    expect(await screen.findByText('Attach: Mara')).toBeTruthy();
    const box = (name: string) => screen.getByLabelText(name) as HTMLInputElement;
    expect([box('AI Summary').checked, box('Traits').checked, box('Overview').checked, box('Details').checked]).toEqual([true, true, false, false]);
    const estimate = () => screen.getByTestId('token-estimate').textContent;
    const before = estimate();
    fireEvent.click(box('Details'));
    expect(estimate()).not.toBe(before);
    fireEvent.click(screen.getByRole('button', { name: 'Attach' }));
    const chip = added(onAdd);
    expect(chip).toMatchObject({ type: 'character', name: 'Mara', include: { summary: true, traits: true, overview: false, details: true } });
    expect(chip.content).toContain('## AI Summary\nA patient mentor.');
    expect(chip.content).toContain('## Notes\nAvoid hugs.');
    expect(chip.content).not.toContain('Kael raised Mara.');
  });

  it('offers a location without summary or traits only its prose, and attaches its header lines by default', async () => {
    const { onAdd } = open({});
    fireEvent.click(await screen.findByRole('tab', { name: 'Location' }));
    fireEvent.click(await entry('Harbour'));
    await screen.findByText('Attach: Harbour');
    const summary = screen.getByLabelText('AI Summary') as HTMLInputElement;
    const traits = screen.getByLabelText('Traits') as HTMLInputElement;
    expect([summary.checked, summary.disabled, traits.checked, traits.disabled]).toEqual([false, true, false, true]);
    expect(screen.getByText('(no summary yet)')).toBeTruthy();
    expect(screen.getByText('(no trait sections)')).toBeTruthy();
    const attach = screen.getByRole('button', { name: 'Attach' }) as HTMLButtonElement;
    expect(attach.disabled).toBe(false);
    fireEvent.click(attach);
    expect(added(onAdd).content).toBe('Profile: Harbour (location)\nRole: unspecified\n');
  });

  it('attaches a suggested character as a character whatever tab is open, and drops suggestions already attached', async () => {
    const existing: ContextChip[] = [{ type: 'series_character', name: 'Kael', content: 'x' }];
    const { onAdd } = open({}, { existingChips: existing });
    fireEvent.click(await screen.findByRole('tab', { name: 'Location' }));
    expect(screen.queryByTitle('Suggested: Kael (click to attach)')).toBeNull();
    fireEvent.click(await screen.findByTitle('Suggested: Mara (click to attach)'));
    await screen.findByText('Attach: Mara');
    fireEvent.click(screen.getByRole('button', { name: 'Attach' }));
    expect(added(onAdd).type).toBe('character');
  });

  it('lists the series profiles under "Series Profiles" and attaches them as series kinds', async () => {
    const { onAdd, sent } = open({}, { seriesPath: '/series' });
    fireEvent.click(await screen.findByRole('button', { name: 'Series Profiles' }));
    fireEvent.click(await entry('Ona'));
    await screen.findByText('Attach: Kael'.replace('Kael', 'Ona'));
    fireEvent.click(screen.getByRole('button', { name: 'Attach' }));
    expect(added(onAdd)).toMatchObject({ type: 'series_character', name: 'Ona' });
    expect(requestsTo(sent, 'GET /api/profiles/profile').at(-1)!.query).toMatchObject({ folder_path: '/series', type: 'character', filename: 'ona.md' });
  });

  it('shows no scope choice outside a series, and an empty list in plain words', async () => {
    open({});
    await entry('Kael');
    expect(screen.queryByRole('button', { name: 'Series Profiles' })).toBeNull();
    fireEvent.click(screen.getByRole('tab', { name: 'Lore' }));
    expect(await screen.findByText('No lore profiles found in this project.')).toBeTruthy();
  });

  it('attaches a note, with a placeholder when it is empty, and marks attached entries', async () => {
    const { onAdd } = open({ 'GET /api/documents/note': { content: '   ' } }, { existingChips: [{ type: 'note', name: 'Style Guide', content: 'x' }] });
    fireEvent.click(screen.getByRole('tab', { name: 'Notes' }));
    const styleGuide = screen.getByRole('button', { name: /Style Guide/ }) as HTMLButtonElement;
    expect(styleGuide.disabled).toBe(true);
    expect(within(styleGuide).getByText('✓')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Outline' }));
    await waitFor(() => expect(onAdd).toHaveBeenCalled());
    expect(added(onAdd)).toEqual({ type: 'note', name: 'Outline', content: '[Outline is empty. Open it from the sidebar Notes section and add content.]' });
  });

  it('attaches chapter summaries by chapter title', async () => {
    const { onAdd } = open({
      'GET /api/documents/chapter-summaries': [{ chapter_filename: '03-the_long-night.md', chapter_title: '' }],
      'GET /api/documents/chapter-summary': { content: ' Night falls. \n' },
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Chapter Summary' }));
    fireEvent.click(await screen.findByRole('button', { name: 'The Long Night' }));
    await waitFor(() => expect(onAdd).toHaveBeenCalled());
    expect(added(onAdd)).toEqual({ type: 'chapter_summary', name: 'The Long Night (Summary)', content: 'Night falls.' });
  });

  it('opens the open chapter\'s scene group and attaches a scene with its title as heading', async () => {
    const { onAdd } = open({
      'GET /api/documents/all-scene-summaries': [
        { chapter_filename: '01-one.md', chapter_title: 'One', scenes: [{ index: 1, title: 'Dawn' }] },
        { chapter_filename: '02-two.md', chapter_title: 'Two', scenes: [{ index: 1, title: '' }, { index: 2, title: 'Dusk' }] },
      ],
      'GET /api/documents/scene-summary': { index: 2, title: 'Dusk', content: 'Mara waits.' },
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Scene Summary' }));
    expect(await screen.findByRole('button', { name: 'Scene 1' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Dawn' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Dusk' }));
    await waitFor(() => expect(onAdd).toHaveBeenCalled());
    expect(added(onAdd)).toEqual({ type: 'scene_summary', name: 'Two - Dusk', content: '# Dusk\n\nMara waits.' });
  });

  it('never shows an error: a failed list is empty, a failed load closes without attaching', async () => {
    const { onAdd, onClose } = open({
      'GET /api/documents/chapter-summaries': status(500, 'broken'),
      'GET /api/documents/note': status(404, { detail: 'No such note.' }),
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Chapter Summary' }));
    expect(await screen.findByText('No chapter summaries yet. Generate one from the chapter view first.')).toBeTruthy();
    fireEvent.click(screen.getByRole('tab', { name: 'Notes' }));
    fireEvent.click(screen.getByRole('button', { name: 'Outline' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(onAdd).not.toHaveBeenCalled();
  });

  it('explains the options, says hidden traits are never sent, and closes only from outside or its buttons', async () => {
    open({});
    fireEvent.click(await entry('Kael'));
    fireEvent.click(await screen.findByRole('button', { name: 'Detailed explanation of each option and combinations' }));
    const dialog = screen.getByRole('dialog', { name: 'What each option does' });
    expect(within(dialog).getByText(/never sent to the AI/)).toBeTruthy();
    expect(dialog.textContent).not.toContain('as influence material');
    fireEvent.mouseDown(dialog);
    expect(screen.queryByRole('dialog')).not.toBeNull();
    fireEvent.mouseDown(dialog.parentElement!);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
