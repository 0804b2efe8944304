import type { DailyProgress } from './progressApi';
import { dayTooltip, grouped, reasonText, shortenPath } from './progressText';

/** Today's words and tasks against the targets, the tasks done, and the last seven days. */
export function DailyBlock({ daily }: { daily: DailyProgress | null }) {
  if (!daily) return <p className="text-muted">Loading today...</p>;
  const goalHit = daily.today_words >= daily.word_target && daily.today_tasks.length >= daily.task_target;
  return (
    <div className="space-y-1.5 border-t border-line pt-2.5" data-testid="progress-today">
      <div className="flex items-center justify-between">
        <span className="font-medium text-ink">Today ({daily.skill_level})</span>
        {goalHit && <span className="rounded-full bg-emerald-500/15 px-2 py-0.5 text-ok">Goal hit</span>}
      </div>
      <div className="text-ink">
        {grouped(daily.today_words)} / {grouped(daily.word_target)} words
      </div>
      <div className="text-ink">
        {daily.today_tasks.length} / {daily.task_target} tasks
      </div>
      {daily.today_tasks.length > 0 && (
        <ul className="space-y-0.5 text-muted">
          {daily.today_tasks.map((task, index) => (
            <li key={`${index}-${task.file_relpath}-${task.reason}`} className="truncate" title={task.file_relpath}>
              {shortenPath(task.file_relpath)} ({reasonText(task.reason)})
            </li>
          ))}
        </ul>
      )}
      <div className="pt-1 text-muted">Last 7 days</div>
      <div className="flex gap-1" data-testid="progress-week">
        {daily.sparkline_7day.map((day) => {
          const tone = day.hit ? 'bg-ok' : day.words > 0 || day.tasks > 0 ? 'bg-indigo-500/45' : 'bg-panel';
          const today = day.local_date === daily.today_local_date;
          return (
            <span
              key={day.local_date}
              title={dayTooltip(day, daily)}
              data-day={day.local_date}
              className={`h-4 flex-1 rounded-sm border ${today ? 'border-brand' : 'border-line'} ${tone}`}
            />
          );
        })}
      </div>
    </div>
  );
}
