import { describe, expect, it } from 'vitest';
import { recentDateText } from './dateText';

/** An ISO text for a moment given in local time, so the table holds on any time zone. */
const local = (y: number, mo: number, d: number, h: number, mi: number) => new Date(y, mo - 1, d, h, mi).toISOString();

describe('recentDateText', () => {
  it.each([
    ['midnight', local(2024, 1, 5, 0, 7), '01/05/2024 12:07 am'],
    ['morning', local(2024, 3, 9, 9, 30), '03/09/2024 09:30 am'],
    ['noon', local(2024, 12, 31, 12, 0), '12/31/2024 12:00 pm'],
    ['afternoon', local(2025, 7, 14, 13, 5), '07/14/2025 01:05 pm'],
    ['last minute', local(2025, 11, 30, 23, 59), '11/30/2025 11:59 pm'],
  ])('%s', (_name, value, expected) => {
    expect(recentDateText(value)).toBe(expected);
  });

  it.each([[undefined], [null], [''], ['not a date'], ['2024-13-45T99:00:00']])('%j gives no date', (value) => {
    expect(recentDateText(value)).toBe('');
  });
});
