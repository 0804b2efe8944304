/** Project Settings' "AI Spend": this month, the last 30 days by feature and by model, and the monthly budget. */
import { bookSpend, spendText, type SpendTotal } from '../api/spendApi';
import { Field, inputClass, mutedText, Section } from '../kit/dialogParts';
import { useLoaded } from '../kit/useLoaded';

function SpendTable({ caption, rows }: { caption: string; rows: Record<string, SpendTotal> }) {
  const entries = Object.entries(rows).sort((a, b) => b[1].cost_usd - a[1].cost_usd);
  if (entries.length === 0) return null;
  return (
    <table className="w-full text-xs">
      <caption className="text-left font-medium">{caption}</caption>
      <tbody>
        {entries.map(([name, total]) => (
          <tr key={name}>
            <td className="py-0.5 pr-2">{name}</td>
            <td className="py-0.5 pr-2 text-right text-muted">{total.calls} calls</td>
            <td className="py-0.5 text-right">{spendText(total)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function ProjectSpendSection({ rootPath, budget, onBudget }: { rootPath: string; budget: string; onBudget(text: string): void }) {
  const { value: spend, failed } = useLoaded(() => bookSpend(rootPath), rootPath);
  return (
    <Section title="AI Spend">
      {failed && <p className={mutedText}>{failed}</p>}
      {spend && (
        <div className="space-y-2" data-testid="project-spend">
          <p className="text-sm">
            This month: <span className="font-medium">{spendText(spend.month)}</span>{' '}
            <span className={mutedText}>({spend.month.calls} calls)</span>
          </p>
          <p className={mutedText}>Last 30 days: {spendText(spend.last_30_days)}</p>
          <SpendTable caption="By feature" rows={spend.by_feature} />
          <SpendTable caption="By model" rows={spend.by_model} />
        </div>
      )}
      <Field
        id="project-budget"
        label="Monthly budget (USD)"
        note="Once this book's spend this month reaches it, auto-run stops and each further paid call asks first. Models on this machine are never counted. Leave blank for none."
      >
        <input id="project-budget" className={inputClass} inputMode="decimal" placeholder="e.g. 5" value={budget} onChange={(e) => onBudget(e.target.value)} />
      </Field>
    </Section>
  );
}
