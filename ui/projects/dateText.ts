/** The date text of a recent entry: "MM/DD/YYYY hh:mm am" in local time; empty when not a date. */
export function recentDateText(value: string | null | undefined): string {
  if (!value) return '';
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return '';
  const two = (n: number) => String(n).padStart(2, '0');
  const hours = date.getHours();
  const hour12 = hours % 12 === 0 ? 12 : hours % 12;
  const suffix = hours < 12 ? 'am' : 'pm';
  const year = String(date.getFullYear()).padStart(4, '0');
  return `${two(date.getMonth() + 1)}/${two(date.getDate())}/${year} ${two(hour12)}:${two(date.getMinutes())} ${suffix}`;
}
