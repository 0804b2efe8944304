// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { spellingWordsStore } from '../../api/spellingWords';
import { requestsTo, stubBackend, type SentRequest } from '../../api/testBackend';
import { isAccepted, misspelledAmong } from './spellChecker';

afterEach(() => vi.unstubAllGlobals());

/** What the backend's dictionary does not know, per language. */
const unknownTo: Record<string, string[]> = {
  en_US: ['Velmorrath', 'Ardenwyr', 'Zee', 'Quill', 'recieve', 'Orrin', 'Orrin’s'],
  es_ES: ['recieve', 'house'],
};

function backend() {
  return stubBackend({
    'POST /api/spelling/check': ({ body }: SentRequest) => ({
      misspelled: (body.words as string[]).filter((word) => unknownTo[body.language].includes(word)),
    }),
  });
}

describe('the page spell checker', () => {
  it('underlines only what neither the dictionary nor the author’s lists accept', async () => {
    const sent = backend();
    spellingWordsStore.set({
      projectPath: '/books/one',
      language: 'en_US',
      project: ['Velmorrath'],
      personal: ['ardenwyr'],
      names: ['Zee', 'Orrin'],
      ignored: ['recieve'],
    });
    const table: [string, string, boolean][] = [
      ['in the project dictionary', 'Velmorrath', false],
      ['in the personal dictionary, written capitalised', 'Ardenwyr', false],
      ['a profile name', 'Zee', false],
      ['a profile name with a curly possessive', 'Orrin’s', false],
      ['ignored this session', 'recieve', false],
      ['unknown to every list', 'Quill', true],
      ['a dictionary word', 'harbour', false],
    ];
    const wrong = await misspelledAmong(table.map(([, word]) => word));
    for (const [name, word, flagged] of table) expect(wrong.has(word), name).toBe(flagged);

    // A name taken off its profile is flagged again, at once, without asking the backend again.
    const asked = requestsTo(sent, 'POST /api/spelling/check').length;
    spellingWordsStore.set({ ...spellingWordsStore.get(), names: ['Orrin'] });
    expect((await misspelledAmong(['Zee'])).has('Zee')).toBe(true);
    expect(requestsTo(sent, 'POST /api/spelling/check')).toHaveLength(asked);
  });

  it('asks in the project’s language and keeps each language’s verdicts apart', async () => {
    const sent = backend();
    spellingWordsStore.set({ projectPath: '/books/two', language: 'es_ES', project: [], personal: [], names: [], ignored: [] });
    expect([...(await misspelledAmong(['house', 'casa', 'house']))]).toEqual(['house']);
    expect(requestsTo(sent, 'POST /api/spelling/check').map((r) => r.body)).toEqual([{ language: 'es_ES', words: ['house', 'casa'] }]);
  });

  it('a failed check underlines nothing and is asked again next time', async () => {
    stubBackend({ 'POST /api/spelling/check': 'unreachable' });
    spellingWordsStore.set({ projectPath: '/books/three', language: 'en_GB', project: [], personal: [], names: [], ignored: [] });
    expect((await misspelledAmong(['Quill'])).size).toBe(0);
    backend();
    unknownTo.en_GB = ['Quill'];
    expect((await misspelledAmong(['Quill'])).has('Quill')).toBe(true);
  });

  it.each([
    ['as listed', 'Zoë', ['Zoë'], true],
    ['lower-cased entry accepts a capitalised word', 'Fae', ['fae'], true],
    ['straight possessive', "Zoë's", ['Zoë'], true],
    ['curly possessive', 'Zoë’s', ['Zoë'], true],
    ['a capitalised entry does not accept lower case', 'fae', ['Fae'], false],
    ['another word', 'Zoey', ['Zoë'], false],
  ])('accepted words: %s', (_name, word, list, accepted) => {
    expect(isAccepted(word, new Set(list))).toBe(accepted);
  });
});
