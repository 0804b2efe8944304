/** The two progress records and the request that fetches both for the panel. */
import { ApiFailure, api, failureText } from '../api/client';

export interface ProfileSegment {
  name: string;
  expected: number;
  actual: number;
  matched_names: string[];
  unmatched_names: string[];
}

export interface ProgressSummary {
  percent?: number;
  is_serial?: boolean;
  manuscript: { actual_words: number; target_words?: number; chapter_count: number; weight: number };
  outline: { weight: number; present: boolean; has_frontmatter: boolean };
  profiles: { weight: number; subsegments: ProfileSegment[] };
  notes: { weight: number; present: boolean; file_count: number };
}

export interface TaskCredit {
  file_relpath: string;
  reason: string;
}

export interface DayHistory {
  local_date: string;
  words: number;
  tasks: number;
  hit: boolean;
}

export interface DailyProgress {
  skill_level: string;
  today_words: number;
  word_target: number;
  today_tasks: TaskCredit[];
  task_target: number;
  today_local_date: string;
  sparkline_7day: DayHistory[];
}

const texts = { fallback: 'Failed to load progress.' };

/** What one load brought: a record for each request that answered OK, and the failure to show. */
export interface ProgressLoad {
  summary?: ProgressSummary;
  daily?: DailyProgress;
  /** The text of a request that could not be sent or read; null when both completed. */
  error: string | null;
}

const isRecord = (value: unknown): value is object => typeof value === 'object' && value !== null;

/**
 * Sends both requests together. A reply that is not OK is ignored (the previous record stays);
 * a request that cannot be sent or read gives the error text.
 */
export async function loadProgress(projectPath: string): Promise<ProgressLoad> {
  const query = { project_path: projectPath };
  const [summary, daily] = await Promise.allSettled([
    api.get<unknown>('/api/progress/summary', texts, query),
    api.get<unknown>('/api/progress/daily', texts, query),
  ]);
  const load: ProgressLoad = { error: null };
  /** The record of an OK reply; undefined for a reply that is not OK or could not be read. */
  const take = (result: PromiseSettledResult<unknown>) => {
    if (result.status === 'fulfilled') {
      if (isRecord(result.value)) return result.value;
      load.error = texts.fallback;
    } else if (!(result.reason instanceof ApiFailure && result.reason.status !== undefined)) {
      load.error = failureText(result.reason, texts.fallback);
    }
    return undefined;
  };
  load.summary = take(summary) as ProgressSummary | undefined;
  load.daily = take(daily) as DailyProgress | undefined;
  return load;
}
