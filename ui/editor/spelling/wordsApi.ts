/** Synonyms and related words from the backend's offline thesaurus (GET /api/words). */
import { api } from '../../api/client';

interface WordEntry {
  word?: unknown;
}

export interface ThesaurusLookup {
  synonyms: string[];
  /** The related words as the thesaurus gives them, before `relatedWords` filters them. */
  related: string[];
}

const texts = { fallback: 'Lookup failed.' };

function words(reply: unknown): string[] {
  if (!Array.isArray(reply)) return [];
  return reply.flatMap((entry: WordEntry) => (typeof entry?.word === 'string' ? [entry.word] : []));
}

/** Both lists, asked at the same time; when either lookup fails, both are empty. */
export async function lookUpWord(word: string): Promise<ThesaurusLookup> {
  const key = word.toLowerCase();
  try {
    const [synonyms, related] = await Promise.all([
      api.get<unknown>('/api/words', texts, { rel_syn: key, max: 14 }),
      api.get<unknown>('/api/words', texts, { ml: key, max: 10 }),
    ]);
    return { synonyms: words(synonyms), related: words(related) };
  } catch {
    return { synonyms: [], related: [] };
  }
}
