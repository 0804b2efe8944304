import { describe, expect, it } from 'vitest';
import { compareNumberOrder } from './numberOrder';

describe('compareNumberOrder', () => {
  it('orders chapter names by their leading number, then by name', () => {
    const names = ['100-x.md', '11-b.md', '10-a.md', '2-two.md', '1-one.md', 'notes.md', '02-again.md', '99-z.md',
      '12345678901234567890-huge.md'];
    expect([...names].sort(compareNumberOrder)).toEqual([
      '1-one.md', '02-again.md', '2-two.md', '10-a.md', '11-b.md', '99-z.md', '100-x.md',
      '12345678901234567890-huge.md', 'notes.md',
    ]);
  });
});
