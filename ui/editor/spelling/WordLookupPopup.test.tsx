import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { requestsTo, status, stubBackend, unreachable } from '../../api/testBackend';
import { spellingWordsStore } from '../../api/spellingWords';
import { placeInside, WordLookupPopup } from './WordLookupPopup';

vi.mock('./spellChecker', () => ({
  checkSpelling: async (word: string) =>
    word === 'recieve'
      ? { misspelled: true, suggestions: ['receive', 'relieve'] }
      : word === 'Velmorrath'
        ? { misspelled: true, suggestions: [] }
        : { misspelled: false, suggestions: [] },
}));

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function open(word: string, onChoose = vi.fn(), onClose = vi.fn()) {
  render(<WordLookupPopup word={word} x={10} y={10} onChoose={onChoose} onClose={onClose} />);
  return { onChoose, onClose };
}

describe('WordLookupPopup', () => {
  it('offers corrections and the thesaurus lists, related words filtered', async () => {
    const sent = stubBackend({
      'GET /api/words': ({ query }: { query: Record<string, string> }) =>
        query.rel_syn ? [{ word: 'get' }, { word: 'take' }] : [{ word: 'get' }, { word: 'obtain' }, { word: 'go' }],
    });
    const { onChoose } = open('recieve');
    expect(screen.getByText('Looking up synonyms…')).toBeTruthy();
    await screen.findByRole('button', { name: 'obtain' });
    expect(screen.getByText('Spellcheck')).toBeTruthy();
    expect(screen.getByRole('group', { name: 'Synonyms' }).textContent).toContain('take');
    expect(screen.getByRole('group', { name: 'Related' }).textContent).toBe('Relatedobtain');
    expect(requestsTo(sent, 'GET /api/words').map((r) => r.query)).toEqual([
      { rel_syn: 'recieve', max: '14' },
      { ml: 'recieve', max: '10' },
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'receive' }));
    expect(onChoose).toHaveBeenCalledWith('receive');
  });

  it('a correct word shows the thesaurus only; lookups are sent in lower case', async () => {
    const sent = stubBackend({ 'GET /api/words': [] });
    open('Harbour');
    await screen.findByText('No synonyms found for “Harbour”.');
    expect(screen.queryByText('Spellcheck')).toBeNull();
    expect(requestsTo(sent, 'GET /api/words')[0].query.rel_syn).toBe('harbour');
  });

  it.each([
    ['an error answer', status(500, { detail: 'broken' })],
    ['no answer at all', unreachable],
  ])('%s leaves the thesaurus empty', async (_name, reply) => {
    stubBackend({ 'GET /api/words': reply });
    open('recieve');
    await screen.findByText('No synonyms found for “recieve”.');
    expect(screen.getByRole('button', { name: 'receive' })).toBeTruthy();
  });

  it('a flagged word without corrections can be added to either dictionary or ignored', async () => {
    const words = { language: 'en_GB', project: ['Velmorrath'], personal: [], names: [] };
    const sent = stubBackend({ 'GET /api/words': [], 'POST /api/spelling/words': words });
    spellingWordsStore.set({ projectPath: '/books/one', language: 'en_GB', project: [], personal: [], names: [], ignored: [] });
    const { onClose } = open('Velmorrath');
    fireEvent.click(await screen.findByRole('button', { name: 'Add to project dictionary' }));
    await vi.waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(requestsTo(sent, 'POST /api/spelling/words')[0].body).toEqual({
      project_path: '/books/one',
      word: 'Velmorrath',
      dictionary: 'project',
    });
    expect(spellingWordsStore.get().project).toEqual(['Velmorrath']);
    expect(requestsTo(sent, 'GET /api/words')[0].query.language).toBe('en_GB');
    cleanup();

    stubBackend({ 'GET /api/words': [], 'POST /api/spelling/words': status(400, { detail: 'The word is too long.' }) });
    const second = open('Velmorrath');
    fireEvent.click(await screen.findByRole('button', { name: 'Add to my dictionary' }));
    expect((await screen.findByRole('alert')).textContent).toBe('The word is too long.');
    expect(second.onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Ignore' }));
    expect(second.onClose).toHaveBeenCalledTimes(1);
    expect(spellingWordsStore.get().ignored).toEqual(['Velmorrath']);
  });

  it('says plainly when no thesaurus is installed for the language', async () => {
    const detail = 'No thesaurus is installed for de_DE.';
    stubBackend({ 'GET /api/words': status(404, { detail }) });
    open('Haus');
    await screen.findByText(detail);
    expect(screen.queryByText('Add to project dictionary')).toBeNull();
  });

  it('Escape or a press outside closes it', async () => {
    stubBackend({ 'GET /api/words': [] });
    const { onClose } = open('word');
    await act(async () => undefined);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(screen.getByText('Thesaurus'));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(document.body);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe('placeInside', () => {
  const window = { width: 1000, height: 800 };
  it.each([
    ['fits where clicked', { x: 100, y: 100 }, { left: 100, top: 100 }],
    ['moves left off the right edge', { x: 900, y: 100 }, { left: 1000 - 250 - 8, top: 100 }],
    ['moves up off the bottom edge', { x: 100, y: 700 }, { left: 100, top: 800 - 300 - 8 }],
    ['never above or left of 8px', { x: 2, y: 3 }, { left: 8, top: 8 }],
  ])('%s', (_name, point, expected) => {
    expect(placeInside(point, { width: 250, height: 300 }, window)).toEqual(expected);
  });
});
