import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PlanningScreen } from './PlanningScreen';
import { deferred, requestsTo, status, stubBackend, unreachable } from '../api/testBackend';

const project = { root_path: '/books/tide', title: 'Tide' };

const outline = {
  frontmatter: {
    target_word_count: 90000,
    expected_characters: ['Kael'],
    expected_locations: [],
    expected_lore: [],
    expected_relationships: [],
    chapters: [{ title: 'One' }, { title: 'Two' }, { title: 'Three' }],
  },
  preamble: '# Outline\n\nIntro.\n\n',
  sections: [
    { heading: 'Premise', content: 'A thief.' },
    { heading: 'Theme', content: '\nTrust.\nBetrayal.\nRepair.' },
  ],
};

function show() {
  const props = { onBack: vi.fn(), onDirtyChange: vi.fn(), onSwitchToRaw: vi.fn(), registerSave: vi.fn() };
  render(<PlanningScreen project={project} {...props} />);
  return props;
}

const saveButton = () => screen.getByRole('button', { name: /^Sav/ }) as HTMLButtonElement;
const input = (name: string) => screen.getByRole('textbox', { name }) as HTMLInputElement;

describe('PlanningScreen', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it('loads the outline into the form and saves the edits with everything else as loaded', async () => {
    const sent = stubBackend({ 'GET /api/documents/outline': outline, 'POST /api/documents/outline': { saved: true } });
    const props = show();
    expect(screen.getByText('Loading outline...')).toBeTruthy();
    expect(await screen.findByText('90,000 words')).toBeTruthy();
    expect(screen.getByText('Kael')).toBeTruthy();
    expect(screen.getByText(/^3 chapters defined\./)).toBeTruthy();
    expect(screen.getByTestId('planning-state').textContent).toBe('Saved');
    expect(saveButton().disabled).toBe(true);
    expect(requestsTo(sent, 'GET /api/documents/outline')[0].query).toEqual({ folder_path: '/books/tide' });

    fireEvent.change(screen.getByPlaceholderText('e.g. 90000'), { target: { value: '' } });
    expect(screen.queryByText('90,000 words')).toBeNull();
    const characters = input('Characters');
    fireEvent.change(characters, { target: { value: 'Vire' } });
    fireEvent.keyDown(characters, { key: ',' });
    expect(characters.value).toBe('');
    fireEvent.change(characters, { target: { value: 'Kael' } });
    fireEvent.keyDown(characters, { key: 'Enter' });
    fireEvent.change(input('Relationships'), { target: { value: 'Kael & Vire' } });
    fireEvent.blur(input('Relationships'));
    fireEvent.change(input('Premise'), { target: { value: 'A thief who steals time.' } });
    expect(screen.getByTestId('planning-state').textContent).toBe('Unsaved changes');
    expect(props.onDirtyChange).toHaveBeenLastCalledWith(true);

    fireEvent.click(saveButton());
    expect(await screen.findByText('Saved')).toBeTruthy();
    expect(requestsTo(sent, 'POST /api/documents/outline')[0].body).toEqual({
      folder_path: '/books/tide',
      frontmatter: { ...outline.frontmatter, target_word_count: null, expected_characters: ['Kael', 'Vire'], expected_relationships: ['Kael & Vire'] },
      preamble: outline.preamble,
      sections: [{ heading: 'Premise', content: 'A thief who steals time.' }, outline.sections[1]],
    });
    expect(props.onDirtyChange).toHaveBeenLastCalledWith(false);
  });

  it('tags: backspace in an empty input removes the last, the cross removes one, blanks add nothing', async () => {
    stubBackend({ 'GET /api/documents/outline': outline });
    show();
    const characters = (await screen.findByRole('textbox', { name: 'Characters' })) as HTMLInputElement;
    fireEvent.change(characters, { target: { value: 'Vire' } });
    fireEvent.keyDown(characters, { key: 'Enter' });
    fireEvent.change(characters, { target: { value: '   ' } });
    fireEvent.keyDown(characters, { key: 'Enter' });
    fireEvent.keyDown(characters, { key: 'Backspace' });
    expect(screen.queryByText('Vire')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Remove Kael' }));
    expect(screen.queryByText('Kael')).toBeNull();
    expect(characters.placeholder).toBe('Add character name, press Enter');
  });

  it('sections: expanded after loading; a collapsed one previews its first two lines', async () => {
    stubBackend({ 'GET /api/documents/outline': outline });
    show();
    expect(await screen.findByRole('textbox', { name: 'Theme' })).toBeTruthy();
    fireEvent.click(screen.getByText('Collapse all'));
    expect(screen.queryByRole('textbox', { name: 'Theme' })).toBeNull();
    expect(screen.getByText('Trust. · Betrayal.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Premise/ }));
    expect(screen.getByRole('textbox', { name: 'Premise' })).toBeTruthy();
    fireEvent.click(screen.getByText('Expand all'));
    expect(screen.getByRole('textbox', { name: 'Theme' })).toBeTruthy();
  });

  it('an outline without sections says how to add them; Ctrl+S through the workspace saves even unchanged', async () => {
    const sent = stubBackend({
      'GET /api/documents/outline': { ...outline, sections: [], frontmatter: { chapters: [{}] } },
      'POST /api/documents/outline': {},
    });
    const props = show();
    expect(await screen.findByText('No sections found in outline.md.')).toBeTruthy();
    expect(screen.getByText(/^1 chapter defined\./)).toBeTruthy();
    const save = props.registerSave.mock.lastCall![0] as () => Promise<boolean>;
    await act(async () => expect(await save()).toBe(true));
    expect(requestsTo(sent, 'POST /api/documents/outline')[0].body.preamble).toBe(outline.preamble);
  });

  it.each([
    ['a reply with detail', status(422, { detail: 'The header of notes/outline.md is not valid YAML.' }), 'Error: The header of notes/outline.md is not valid YAML.'],
    ['a reply without detail', status(500, 'oops'), 'Error: Failed to load outline.'],
    ['no reply', unreachable, 'Error: Failed to load outline. The Tessaly backend did not answer.'],
  ])('after a failed load (%s) nothing can be saved', async (_, reply, shown) => {
    const sent = stubBackend({ 'GET /api/documents/outline': reply, 'POST /api/documents/outline': {} });
    const props = show();
    expect(await screen.findByText(shown)).toBeTruthy();
    expect(screen.getByText('No sections found in outline.md.')).toBeTruthy();
    expect(saveButton().disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText('e.g. 90000'), { target: { value: '5' } });
    expect(saveButton().disabled).toBe(true);
    const save = props.registerSave.mock.lastCall![0] as () => Promise<boolean>;
    await act(async () => expect(await save()).toBe(false));
    expect(requestsTo(sent, 'POST /api/documents/outline')).toHaveLength(0);
  });

  it('a failed save keeps the edits unsaved and shows why', async () => {
    stubBackend({ 'GET /api/documents/outline': outline, 'POST /api/documents/outline': status(422, { detail: "The field 'target_word_count' must not be negative." }) });
    const props = show();
    fireEvent.change(await screen.findByPlaceholderText('e.g. 90000'), { target: { value: '-5' } });
    fireEvent.click(saveButton());
    expect(await screen.findByText("Error: The field 'target_word_count' must not be negative.")).toBeTruthy();
    expect(screen.getByTestId('planning-state').textContent).toBe('Unsaved changes');
    expect(props.onDirtyChange).not.toHaveBeenCalledWith(false);
  });

  it('shows "Saving..." while a save runs, and a second save waits its turn', async () => {
    const held = deferred();
    const sent = stubBackend({ 'GET /api/documents/outline': outline, 'POST /api/documents/outline': () => held.promise });
    const props = show();
    fireEvent.change(await screen.findByPlaceholderText('e.g. 90000'), { target: { value: '1000' } });
    fireEvent.click(saveButton());
    expect(saveButton().textContent).toBe('Saving...');
    const save = props.registerSave.mock.lastCall![0] as () => Promise<boolean>;
    await act(async () => expect(await save()).toBe(false));
    await act(async () => held.resolve({}));
    expect(requestsTo(sent, 'POST /api/documents/outline')).toHaveLength(1);
  });

  it('"Back to editor" and "Raw view" hand over to the workspace', async () => {
    stubBackend({ 'GET /api/documents/outline': outline });
    const props = show();
    await screen.findByText('90,000 words');
    fireEvent.click(screen.getByTitle('Back to editor'));
    fireEvent.click(screen.getByRole('button', { name: 'Raw view' }));
    expect(props.onBack).toHaveBeenCalledTimes(1);
    expect(props.onSwitchToRaw).toHaveBeenCalledTimes(1);
  });
});
