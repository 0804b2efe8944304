/** The workspace's summary actions, made once per workspace store. */
import { useMemo } from 'react';
import { createSummaryActions, type SummaryActions, type SummaryHost } from './summaryActions';
import type { NavigatorScope } from './summaryScope';

export function useSummaryNavigation<S extends NavigatorScope>(host: SummaryHost<S>): SummaryActions {
  return useMemo(() => createSummaryActions(host), [host]);
}
