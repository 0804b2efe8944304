/** Synonyms and related words from the backend's offline thesaurus (GET /api/words). */
import { api, ApiFailure } from '../../api/client';

interface WordEntry {
  word?: unknown;
}

export interface ThesaurusLookup {
  synonyms: string[];
  /** The related words as the thesaurus gives them, before `relatedWords` filters them. */
  related: string[];
  /** Set when no thesaurus is installed for the language: the backend's words for it. */
  missing?: string;
}

const texts = { fallback: 'Lookup failed.' };

function words(reply: unknown): string[] {
  if (!Array.isArray(reply)) return [];
  return reply.flatMap((entry: WordEntry) => (typeof entry?.word === 'string' ? [entry.word] : []));
}

/**
 * Both lists in `language` (the backend's system language when null), asked at the same time;
 * when either lookup fails, both are empty.
 */
export async function lookUpWord(word: string, language: string | null = null): Promise<ThesaurusLookup> {
  const key = word.toLowerCase();
  const lang = language ?? undefined;
  try {
    const [synonyms, related] = await Promise.all([
      api.get<unknown>('/api/words', texts, { rel_syn: key, max: 14, language: lang }),
      api.get<unknown>('/api/words', texts, { ml: key, max: 10, language: lang }),
    ]);
    return { synonyms: words(synonyms), related: words(related) };
  } catch (error) {
    const missing = error instanceof ApiFailure && error.status === 404 ? error.message : undefined;
    return { synonyms: [], related: [], missing };
  }
}
