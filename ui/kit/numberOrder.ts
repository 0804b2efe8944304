/**
 * Chapter order: by the number a name starts with ("1-", "2-", "10-", "100-"), then by the whole
 * name; names without a number come after. The backend orders chapters the same way.
 */
function leadingNumber(name: string): string | null {
  const digits = /^\d+/.exec(name)?.[0];
  return digits === undefined ? null : digits.replace(/^0+/, '');
}

export function compareNumberOrder(a: string, b: string): number {
  const x = leadingNumber(a);
  const y = leadingNumber(b);
  if ((x === null) !== (y === null)) return x === null ? 1 : -1;
  // Compared as digit strings, so a number of any length orders without overflow.
  if (x !== null && y !== null && x !== y) return x.length !== y.length ? x.length - y.length : x < y ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}
