import { describe, expect, it } from 'vitest';
import { sizeText, usageText } from './HistoryUsageNote';

describe('history usage text', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1536, '1.5 KB'],
    [256 * 1024 * 1024, '256.0 MB'],
  ])('%d bytes read %s', (bytes, text) => expect(sizeText(bytes)).toBe(text));

  it('names the versions and the bound', () => {
    expect(usageText({ versions: 1, bytes: 2048, limit_bytes: 256 * 1024 * 1024 })).toBe('1 earlier version kept, 2.0 KB of 256.0 MB.');
    expect(usageText({ versions: 40, bytes: 5 * 1024 * 1024, limit_bytes: 256 * 1024 * 1024 })).toBe('40 earlier versions kept, 5.0 MB of 256.0 MB.');
  });
});
