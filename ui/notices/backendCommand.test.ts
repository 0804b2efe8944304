import { describe, expect, it } from 'vitest';
import { backendStart } from './backendCommand';

describe('backendStart', () => {
  it.each([
    ['http://localhost:8000', 'localhost:8000', '../build/bin/tessaly-backend --port 8000 --ui ../dist'],
    ['http://127.0.0.1:43123/', '127.0.0.1:43123', '../build/bin/tessaly-backend --port 43123 --ui ../dist'],
    ['http://localhost', 'localhost:80', '../build/bin/tessaly-backend --port 80 --ui ../dist'],
  ])('%s', (base, address, command) => {
    expect(backendStart(base)).toEqual({ address, command });
  });
});
