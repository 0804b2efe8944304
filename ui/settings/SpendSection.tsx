/** Settings' "AI Spend": this month across the recent books and the global monthly budget. */
import { spendText, totalSpend } from '../api/spendApi';
import { Field, inputClass, mutedText, Section } from '../kit/dialogParts';
import { useLoaded } from '../kit/useLoaded';
import type { SettingsDialogState } from './useSettingsDialog';

export function SpendSection({ state }: { state: SettingsDialogState }) {
  const { value: spend, failed } = useLoaded(totalSpend, 'total');
  return (
    <Section title="AI Spend">
      {failed && <p className={mutedText}>{failed}</p>}
      {spend && (
        <div className="space-y-1" data-testid="total-spend">
          <p className="text-sm">
            This month across your recent books: <span className="font-medium">{spendText(spend.month)}</span>{' '}
            <span className={mutedText}>({spend.month.calls} calls)</span>
          </p>
          <ul className="text-xs text-muted">
            {spend.books
              .filter((book) => book.month.calls > 0)
              .map((book) => (
                <li key={book.root_path}>
                  {book.title}: {spendText(book.month)}
                </li>
              ))}
          </ul>
        </div>
      )}
      <Field
        id="global-budget"
        label="Monthly budget across all books (USD)"
        note="Once this month's spend reaches it, auto-run stops and each further paid call asks first. Models on this machine are never counted. Leave blank for none."
      >
        <input
          id="global-budget"
          className={inputClass}
          inputMode="decimal"
          placeholder="e.g. 20"
          value={state.form.budget}
          onChange={(e) => state.update({ budget: e.target.value })}
        />
      </Field>
    </Section>
  );
}
