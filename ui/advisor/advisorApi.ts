/** The Smart Advisor's two backend operations: running a pass and revising a suggestion. */
import { api, type FailureTexts } from '../api/client';
import type { ContextChip } from '../api/records';
import type { AdvisorIssue, PassCategory } from '../editor';

export interface EditorPassRequest {
  category: PassCategory;
  subcategories: string[];
  chapter_text: string;
  is_selection: boolean;
  context_chips: readonly ContextChip[];
  model_id?: string;
  content_mode: string;
  project_path: string | null;
  chapter_filename: string | null;
}

export interface ReviseRequest {
  quote: string;
  current_suggestion: string;
  modifier: string;
  context_chips: readonly ContextChip[];
  model_id?: string;
  content_mode: string;
  project_path: string | null;
}

// A failure without any message (not even the network's own) counts as status 0.
const failing = (nothing: string): FailureTexts => ({
  fallback: (status) => (status === 0 ? nothing : `Server returned ${status}.`),
});

const text = (value: unknown): value is string => typeof value === 'string';

/** Issues come from a model through the backend; anything not shaped like one is left out. */
function asIssue(value: unknown): AdvisorIssue | null {
  if (!value || typeof value !== 'object') return null;
  const v = value as Record<string, unknown>;
  if (!text(v.id) || !text(v.quote)) return null;
  return {
    id: v.id,
    quote: v.quote,
    ...(Number.isSafeInteger(v.at) && (v.at as number) >= 0 ? { at: v.at as number } : {}),
    severity: text(v.severity) ? v.severity : 'suggestion',
    category: text(v.category) ? v.category : '',
    explanation: text(v.explanation) ? v.explanation : '',
    suggestions: Array.isArray(v.suggestions) ? v.suggestions.filter(text) : [],
  };
}

/** Aborting `signal` cancels the pass: the backend stops asking the provider. */
export async function runEditorPass(body: EditorPassRequest, signal?: AbortSignal): Promise<AdvisorIssue[]> {
  const reply = await api.post<{ issues?: unknown }>('/api/ai/editor-pass', body, failing('Pass failed.'), {
    signal,
    costLabel: 'Advisor pass',
  });
  const issues = Array.isArray(reply?.issues) ? reply.issues : [];
  return issues.map(asIssue).filter((issue): issue is AdvisorIssue => issue !== null);
}

/** The revised suggestion; "" when the model gave none. */
export async function reviseSuggestion(body: ReviseRequest): Promise<string> {
  const reply = await api.post<{ suggestion?: unknown }>('/api/ai/revise-suggestion', body, failing('Revise failed.'), {
    costLabel: 'Revision',
  });
  return text(reply?.suggestion) ? reply.suggestion : '';
}
